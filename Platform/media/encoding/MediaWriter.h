#pragma once

#include "Platform/foundation/AudioBuffer.h"
#include "Platform/foundation/MediaTime.h"
#include "Platform/foundation/PixelBuffer.h"
#include "Platform/media/encoding/AudioEncoder.h"
#include "Platform/media/encoding/MediaMuxer.h"
#include "Platform/media/encoding/VideoEncoder.h"
#include "Platform/media/libav/MediaError.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Platform {

// A movie file written from live sources: tracks of raw frames and audio in, encoded and muxed on a worker thread
// of the writer's own, so the caller's thread only queues work and never waits for an encoder or the disk.
//
// Life: construct (creates the file) → add tracks → `startWriting()` (opens the encoders, writes the header;
// status `writing`) → `startSession(t)` (the time that becomes the movie's zero) → append → `finishWriting`
// (status `completed`, or `failed`). Any encoder or disk failure turns the status to `failed` for good, keeps the
// first error, and ignores everything appended afterwards; what was written before stays in the file.
//
// Real time: each track accepts a bounded amount of queued work. When the worker falls behind,
// `isReadyForMoreMediaData` turns false and the caller drops what it cannot append, so memory stays flat however
// long the take. Frames and audio are held by the queue until encoded, never copied whole; behind a busy encoder a
// live track holds a frame that follows the one queued before it as a copy of what changed (ChangedRowsCopy), so a
// backlog of a mostly still screen does not hold a whole picture per frame.
//
// Times: media appended with times before the session start is not written (a frame before it is dropped, audio
// is trimmed to it), so no packet has a negative time.
//
// Thread rules: every member may be called from any thread, but appends to one track must come from one thread at
// a time (their order is the order of the calls). `finishWriting`'s completion runs on the writer's worker thread.
class MediaWriter {
public:
    enum class Status { unknown, writing, completed, failed, cancelled };
    using TrackID = int;

    // How much a video track holds queued: a second of frames at its expected rate, so a stall of the encoder or
    // the disk (a fragment write, a busy scheduler) costs no frame, and never more than a fixed amount of memory
    // (a second of 1080p frames fits; a second of 4K frames does not, and is cut short).
    static constexpr MediaTime maxQueuedVideo = MediaTime(1, 1);
    static constexpr int64_t maxQueuedVideoBytes = int64_t(256) << 20;
    // Most audio an audio track holds queued. Audio waits in the one queue behind up to a second of frames, which a
    // busy encoder takes longer than a second to clear: a shorter limit cut holes in a take's sound whenever its
    // pictures fell behind. Five seconds of 48 kHz stereo is under 2 MB.
    static constexpr MediaTime maxQueuedAudio = MediaTime(5, 1);

    // Creates the file exclusively; throws the create's FileError when it cannot (it exists, say). `label` names
    // the worker thread.
    MediaWriter(std::filesystem::path path, MediaMuxer::Settings container, std::string label);
    // Without `finishWriting` the file is abandoned as a cut-off file would be (status `cancelled`): work still
    // queued is dropped and the fragments already written stay. Blocks until the worker has stopped.
    ~MediaWriter();
    MediaWriter(const MediaWriter&) = delete;
    MediaWriter& operator=(const MediaWriter&) = delete;

    const std::filesystem::path& path() const;

    // Before `startWriting()`. Tracks are stored in the order they are added.
    TrackID addVideoTrack(VideoEncoder::Settings settings);
    TrackID addAudioTrack(AudioEncoder::Settings settings);

    // Before `startWriting()`, for a live source: the worker, and the encoder threads it opens, run ahead of
    // ordinary work where the system allows it. A worker starved by a busy machine drops frames, and holds
    // seconds of a take that a kill would lose.
    void keepRealTime();
    // Opens the encoders and writes the header; blocks. Throws MediaError (and the status becomes `failed`).
    void startWriting();
    // Sets the movie's zero; call once, before the first append.
    void startSession(MediaTime sourceTime);
    // Where the movie ends (on the session's clock), however long ago its last frame came: that frame lasts until
    // then, and no track's last packet lasts past it (MediaMuxer::finish). Queued like an append; call it once,
    // after the last append and before `finishWriting`. Without it the last frame lasts a nominal frame.
    void endSession(MediaTime sourceTime);

    bool isReadyForMoreMediaData(TrackID track) const;
    // Queues one frame shown at `time`. Frames of one track must have increasing times. A frame without pixels
    // is ignored rather than failing the movie.
    void appendVideo(TrackID track, PixelBuffer frame, MediaTime time);
    // Queues one audio buffer, placed at its presentation time.
    void appendAudio(TrackID track, AudioBuffer buffer);
    // Tells the file that the source has reached `sourceTime` (on the session's clock): a fragment that is due is
    // cut then, even while no frame comes (see MediaMuxer::reachTime). Video appended afterwards must not be
    // earlier. Queued like an append.
    void reachTime(MediaTime sourceTime);

    // Finishes the file after everything queued so far: drains the encoders, writes the index and syncs the file.
    // `completion` runs on the worker thread once the status is `completed` or `failed`; when the writer is not
    // writing, or is already finishing, it runs at once on the caller's thread and nothing changes.
    void finishWriting(std::function<void()> completion);

    Status status() const;
    // The first failure; empty unless the status is `failed`.
    std::optional<MediaError> error() const;

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

} // namespace Platform
