#pragma once

// Which part of the upright source picture the video shows, and at what size the cropped picture is exported.

#include "Editor/Ported/Geometry.h"
#include "Editor/Ported/VideoExportResolution.h"
#include "Platform/Json.h"

#include <cstdint>
#include <variant>

namespace Editor {

// Stored as {"preset": {"_0": "<resolution>"}} or {"custom": {"width", "height"}}.
struct VideoCropSizing {
    struct Preset {
        VideoExportResolution resolution = VideoExportResolution::source;
        bool operator==(const Preset&) const = default;
    };
    struct Custom {
        int64_t width = 0; // output size in pixels
        int64_t height = 0;
        bool operator==(const Custom&) const = default;
    };

    std::variant<Preset, Custom> value;

    static VideoCropSizing preset(VideoExportResolution resolution) { return {Preset{resolution}}; }
    static VideoCropSizing custom(int64_t width, int64_t height) { return {Custom{width, height}}; }

    static VideoCropSizing fromJson(const Platform::JsonReader& reader);
    Platform::json toJson() const;

    bool operator==(const VideoCropSizing&) const = default;
};

// Stored as {"normalizedRect": [[x, y], [width, height]], "sizing": …}. Reading does not clamp: users clamp a
// stored rectangle where they cut the picture.
struct VideoCropSelection {
    // Fractions of the upright source picture, from its minimum corner; usable selections lie in the unit square.
    Rect normalizedRect{0, 0, 1, 1};
    VideoCropSizing sizing = VideoCropSizing::preset(VideoExportResolution::source);

    // The whole frame at the source's own size; built once.
    static const VideoCropSelection& fullFrame();

    // Pulls a rectangle into the unit square, at least 0.0001 wide and high; a rectangle sticking out past 1 is
    // moved back inside rather than shrunk, and one holding a non-finite number becomes the whole square.
    static Rect clampedNormalizedRect(const Rect& rect);

    static VideoCropSelection fromJson(const Platform::JsonReader& reader);
    Platform::json toJson() const;

    bool operator==(const VideoCropSelection&) const = default;
};

} // namespace Editor
