#pragma once

#include "Platform/files/FileWriting.h"
#include "Platform/foundation/MediaTime.h"
#include "Platform/media/encoding/EncodedPacket.h"

#include <filesystem>
#include <memory>

namespace Platform {

// Writes encoded streams into an MPEG-4 family file: MP4, QuickTime or M4A (audio only).
//
// The file is created exclusively: the constructor fails with the FileError of the create when anything, even a
// symbolic link, already has the name, so an existing file is never truncated. FFmpeg writes through our own
// descriptor.
//
// With a `fragmentInterval` the file is fragmented: an empty index up front, then one movie fragment (moof + mdat)
// each time a packet reaches the next multiple of the interval, handed to the kernel as soon as it is complete (and
// its write-back to the disk started). A file cut off at any moment (a crash, a kill, a full disk) therefore keeps
// every completed fragment readable.
// Without it the file gets one index at the end, written by `finish()`.
//
// Packets are written in the order given; each stream's decode times must increase, while streams need not be
// interleaved with each other (fragments collect each track's samples on their own). Each stream's latest packet
// waits for the next one, which tells how long it lasts: a sample's duration is all the file keeps of its time,
// so a gap can only be told by the packet after it. `reachTime` cuts a fragment that is due without waiting.
//
// Not thread-safe: one thread at a time. Every call may block on the disk. Failures throw MediaError with the step
// and FFmpeg's message (a full disk, for one).
class MediaMuxer {
public:
    enum class Container { mpeg4, quickTimeMovie, m4a };

    struct Settings {
        Container container = Container::mpeg4;
        MediaTime fragmentInterval = MediaTime::invalid(); // invalid: not fragmented
        // Unfragmented only: `finish()` moves the index in front of the samples, so the file can start playing
        // while it downloads.
        bool indexUpFront = false;
    };

    MediaMuxer(std::filesystem::path path, Settings settings);
    // Writes into `file`, an empty file open for reading and writing that the caller made (a nameless one, say, that
    // is named once complete); `path` opens it again for moving the index up front and names it in errors.
    MediaMuxer(UniqueFd file, std::filesystem::path path, Settings settings);
    // An unfinished file is left as it is: every fragment handed to the kernel so far stays readable.
    ~MediaMuxer();
    MediaMuxer(const MediaMuxer&) = delete;
    MediaMuxer& operator=(const MediaMuxer&) = delete;

    const std::filesystem::path& path() const;

    // Before `start()`. Returns the stream's index, in the order the streams were added.
    int addStream(const StreamFormat& format);
    // Writes the header.
    void start();
    // Writes one packet of `stream` (times in that stream's format's time base).
    void write(int stream, EncodedPacket packet);
    // The writer's own clock says the movie has reached `time` (on the streams' common time line, zero at the
    // start): when a fragment is due, it is cut now with what was written, rather than when the next packet
    // happens to come. A video packet held at exactly `time` (a frame its writer placed at the cut) is written
    // into that fragment lasting the stream's nominal frame, and the stream's next packet must start exactly one
    // nominal frame later; no packet may start before `time`. Such a frame is cut into a fragment at once, even when
    // a packet of another stream already cut the one that was due. Fragmented movies only.
    void reachTime(MediaTime time);
    // Writes the rest and the index, syncs the file to disk and closes it. Nothing may be written afterwards.
    // With an `end` (on the streams' common time line), the movie ends there rather than a frame after its last
    // frame: each video stream's last frame lasts until `end`, and no stream's last packet lasts past it.
    void finish(MediaTime end = MediaTime::invalid());

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace Platform
