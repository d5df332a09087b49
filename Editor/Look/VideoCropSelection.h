#pragma once

// Which part of the upright source picture the video shows, and at what size the cropped picture is exported.

#include "Editor/Foundation/Geometry.h"
#include "Editor/Look/VideoExportResolution.h"
#include "Platform/foundation/Json.h"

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

    // The sizing with a custom size kept within reach of a source picture of `sourceSize` (fallback as
    // `VideoCropSelection::pixelRect`): scaled down, its shape kept, until neither side is longer than the longer of
    // the picture's longer side and 3840 (4K's), so a crop may turn the picture on its side or ask for what the
    // presets make, but a document cannot ask for any number (every frame of the preview is drawn at that size). A
    // preset as it is.
    VideoCropSizing heldWithin(Size sourceSize) const;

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

    // Whether the selection is the whole frame: within 0.0001 on each number (loose enough for a rectangle read
    // back from a document), read in standardized form; NaN fails.
    bool coversWholeFrame() const;
    // Whether exporting this selection changes nothing: the whole frame at the source's own size.
    bool isPassthrough() const;

    // The selection in pixels of a source of `sourceSize` (a side that is not finite and positive counts as 1920
    // wide or 1080 high); neither rounded nor clamped.
    Rect pixelRect(Size sourceSize) const;

    // Keeps a pixel crop inside a frame of `frameSize` (same fallback as `pixelRect`): at least 8 pixels (or the
    // whole frame where that is smaller) in each direction, moved back inside rather than shrunk; a rectangle
    // holding a non-finite number becomes the whole frame. Not rounded to whole pixels.
    static Rect clampedPixelRect(const Rect& rect, Size frameSize);

    static VideoCropSelection fromJson(const Platform::JsonReader& reader);
    Platform::json toJson() const;

    bool operator==(const VideoCropSelection&) const = default;
};

namespace VideoCropGeometry {

// Each side made the largest even whole number not above it, and at least 2; a side that is not finite becomes 2.
// Encoders need even output sizes.
Size evenSize(Size size);

} // namespace VideoCropGeometry

} // namespace Editor
