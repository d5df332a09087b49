#pragma once

// What a finished take hands to the project store, and what the store hands back for a project. Built from the
// capture engine's artifacts on the application side, so this module never sees the capture engine's types.

#include <cstdint>
#include <optional>
#include <string>

namespace Editor {

struct RecordingHandoffFields {
    std::string screenVideoPath;
    std::optional<std::string> cursorTelemetryPath;
    std::optional<std::string> facecamVideoPath;
    std::optional<int64_t> facecamOffsetMs;
    std::optional<std::string> sourceName; // the screen video's file name without its extension

    // A take draws its cursor in the editor exactly when its pointer was recorded.
    bool showCursorOverlay() const { return cursorTelemetryPath.has_value(); }

    bool operator==(const RecordingHandoffFields&) const = default;
};

} // namespace Editor
