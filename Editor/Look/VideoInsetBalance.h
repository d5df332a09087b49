#pragma once

#include "Platform/foundation/Json.h"

namespace Editor {

// Where the video sits inside the inset plate: 0 against the left (top) edge, 1 against the right (bottom) edge,
// 0.5 centred. Stored as {"left", "top"}, both required.
struct VideoInsetBalance {
    double left = 0.5;
    double top = 0.5;

    // Each component pulled into 0 … 1; a value that is not a number becomes 0.
    VideoInsetBalance clamped() const;

    static VideoInsetBalance fromJson(const Platform::JsonReader& reader);
    Platform::json toJson() const;

    bool operator==(const VideoInsetBalance&) const = default;
};

} // namespace Editor
