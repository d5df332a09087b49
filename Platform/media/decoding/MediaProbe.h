#pragma once

// Questions asked of a movie file without playing it. Every function blocks on reading the file (use it off the
// main thread), is safe from any thread and never throws.
//
// Lengths are measured from the packets rather than taken from the header, because a fragmented movie cut off by
// a crash or a full disk can declare more than reached the disk: only packets whose data is whole in the file
// count, from the start of the earliest to the end of the latest. No picture is made: a picture's size comes from
// the container's header and the codec's own, so a picture too large to hold is found without making one.

#include <filesystem>
#include <optional>
#include <vector>

namespace Platform {

// The movie's length in seconds across all streams. nullopt when the file cannot be opened or holds no timed
// packet; never negative.
std::optional<double> probeDurationSeconds(const std::filesystem::path& path);

struct MediaTrackInfo {
    enum class Kind { video, audio, other };

    Kind kind = Kind::other;
    int streamIndex = 0;
    // Video (a cover too): the picture as stored, before the display matrix turns it: the container's size, or the
    // one the codec's own headers give where that has more pixels or a side too long (a decoder makes the codec's,
    // whatever the container claims). The codec's parser reads those headers where it tells the size (H.264, HEVC, AV1,
    // MPEG-1, 2 and 4), its decoder elsewhere (VP9, Motion JPEG, PNG), stopped where it would make the picture.
    int storedWidth = 0;
    int storedHeight = 0;
    // Video: the clockwise turn (0, 90, 180 or 270 degrees) that shows the stored picture upright, and whether
    // the display matrix also mirrors it.
    int rotationDegrees = 0;
    bool mirrored = false;
    // Seconds on the movie's time line: the earliest packet start and the latest packet end in the file. Absent
    // when the track has no packet or the packets were not read.
    std::optional<double> firstStart;
    std::optional<double> lastEnd;

    std::optional<double> duration() const;
};

struct MediaAssetInfo {
    std::vector<MediaTrackInfo> tracks;
    // Over every track; 0 when no packet reached the file, absent when the packets were not read.
    std::optional<double> duration;

    int videoTrackCount() const;
    const MediaTrackInfo* firstVideoTrack() const;
    // The first video track whose picture Platform::FrameSizeLimit refuses; null when every one is within it.
    const MediaTrackInfo* oversizeVideoTrack() const;
};

enum class MediaTiming {
    none,        // the track list from the header, and the first packets of each video track: fast
    fromPackets, // every packet's timing, read without decoding: reads the whole file
};

// The movie's tracks, and with `fromPackets` their lengths. nullopt when the movie cannot be opened or its
// tracks read.
std::optional<MediaAssetInfo> probeMediaAsset(const std::filesystem::path& path, MediaTiming timing);

} // namespace Platform
