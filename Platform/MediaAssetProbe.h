#pragma once

// What a movie file holds: its tracks with their kind, stored picture size and display rotation, and how long
// each track is. All of it blocks on file reads: call it off the main thread.

#include "Platform/Error.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace Platform {

// A media file could not be opened, read or decoded; the text names the step and carries FFmpeg's message.
class MediaAssetError : public ErrorOf<MediaAssetError> {
public:
    using ErrorOf::ErrorOf;
};

struct MediaTrackInfo {
    enum class Kind { video, audio, other };

    Kind kind = Kind::other;
    int streamIndex = 0;
    // Video: the picture as stored, before the display matrix turns it.
    int storedWidth = 0;
    int storedHeight = 0;
    // Video: the clockwise turn (0, 90, 180 or 270 degrees) that shows the stored picture upright, and whether
    // the display matrix also mirrors it.
    int rotationDegrees = 0;
    bool mirrored = false;
    // Seconds on the movie's time line: the earliest packet start and the latest packet end that reached the
    // file. Absent when the track has no packet or its packets were not read.
    std::optional<double> firstStart;
    std::optional<double> lastEnd;

    std::optional<double> duration() const;
};

struct MediaAssetInfo {
    std::vector<MediaTrackInfo> tracks;
    // The latest packet end minus the earliest packet start over every track; 0 when no packet reached the
    // file, absent when the packets were not read.
    std::optional<double> duration;

    int videoTrackCount() const;
    const MediaTrackInfo* firstVideoTrack() const;
};

enum class MediaTiming {
    none,        // the track list from the header only: fast
    fromPackets, // every packet's timing, read without decoding: reads the whole file
};

// Opens the movie and lists its tracks. With `fromPackets` it measures each track from the packets whose data
// is in the file, so a movie cut off by a crash reports what really reached the disk rather than what its
// fragment headers promise. Throws MediaAssetError when the movie cannot be opened or its tracks read.
MediaAssetInfo probeMediaAsset(const std::filesystem::path& path, MediaTiming timing);

} // namespace Platform
