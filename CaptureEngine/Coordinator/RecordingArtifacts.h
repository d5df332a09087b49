#pragma once

#include "CaptureEngine/Pointer/ClickDiagnostics.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace CaptureEngine {

// What became of the screen's frames in a take. Lost frames are never silent: `droppedByWriter` counts frames
// the encoder could not take in time, `mergedTicks` frame intervals the stream's queue was too busy to tick.
// `unchangedTicks` are ticks that made no frame because the screen showed nothing new (nothing lost: the movie
// shows the frame before for longer).
struct FrameCounts {
    int64_t written = 0; // frames in the movie, repeats of a still screen included
    int64_t droppedByWriter = 0;
    int64_t mergedTicks = 0;
    int64_t unchangedTicks = 0;

    bool operator==(const FrameCounts&) const = default;
};

// The files a take left, as its capturer's stop-and-finalize gathered them.
struct RecordingArtifacts {
    std::filesystem::path screenVideo;
    std::optional<std::filesystem::path> facecam;
    // From the screen movie's first frame to the facecam movie's, rounded; positive when the facecam started later.
    std::optional<int> facecamOffsetMs;
    std::optional<std::filesystem::path> cursorTelemetry;
    std::vector<std::string> warnings; // post-take problems that lost no recording
    std::optional<ClickDiagnostics> clickDiagnostics;
    FrameCounts frames;

    bool operator==(const RecordingArtifacts&) const = default;
};

} // namespace CaptureEngine
