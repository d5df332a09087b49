#pragma once

// The files and facts of the take a project was made from.

#include "Editor/Look/FacecamSettings.h"
#include "Platform/foundation/Json.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Editor {

// Read strictly: "screenVideoPath" and "showCursorOverlay" are required, the rest may be absent or null; absent
// optionals are never written.
struct RecordingSession {
    std::string screenVideoPath;
    std::optional<std::string> facecamVideoPath;
    std::optional<int64_t> facecamOffsetMs; // the facecam movie against the screen movie, as the take reported it
    std::optional<FacecamSettings> facecamSettings; // carried as read: not clamped here
    std::optional<std::string> sourceName;
    bool showCursorOverlay = false;
    std::optional<std::string> cursorTelemetryPath;

    static RecordingSession fromJson(const Platform::JsonReader& reader);
    Platform::json toJson() const;

    bool operator==(const RecordingSession&) const = default;
};

} // namespace Editor
