#pragma once

#include "CaptureEngine/ClickDiagnostics.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace CaptureEngine {

// The files a take left, as its capturer's stop-and-finalize gathered them.
struct RecordingArtifacts {
    std::filesystem::path screenVideo;
    std::optional<std::filesystem::path> facecam;
    // From the screen movie's first frame to the facecam movie's, rounded; positive when the facecam started later.
    std::optional<int> facecamOffsetMs;
    std::optional<std::filesystem::path> cursorTelemetry;
    std::vector<std::string> warnings; // post-take problems that lost no recording
    std::optional<ClickDiagnostics> clickDiagnostics;

    bool operator==(const RecordingArtifacts&) const = default;
};

} // namespace CaptureEngine
