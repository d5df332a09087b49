#pragma once

// How the facecam bubble looks. Stored values are not trusted: users lay out and draw from `clamped()`.

#include "Platform/Json.h"

#include <string>

namespace Editor {

struct FacecamSettings {
    bool enabled = true;
    std::string shape = "circle";
    double size = 22; // percent of the frame's shorter side
    double cornerRadius = 24;
    double borderWidth = 4;
    std::string borderColor = "#FFFFFF";
    double margin = 4; // percent of the frame's shorter side
    std::string anchor = "bottom-right";

    // Numbers held in range, shape trimmed and lower-cased ("circle" when empty), colour trimmed ("#FFFFFF" when
    // empty), an anchor that names no placement "bottom-right". Never fails.
    FacecamSettings clamped() const;

    // Strict: all eight keys are required; nothing is corrected on reading.
    static FacecamSettings fromJson(const Platform::JsonReader& reader);
    Platform::json toJson() const;

    bool operator==(const FacecamSettings&) const = default;
};

} // namespace Editor
