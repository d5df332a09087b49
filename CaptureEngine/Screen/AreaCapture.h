#pragma once

// Area takes: from the area chosen in the overlay to the part of the display the stream copies, the region the
// pointer is measured against, and the even output size.
//
// Spaces (points): `CaptureArea` and screen frames are global bottom-left (origin at the primary display's
// bottom-left corner, y up); `telemetryRegion` is global top-left (origin at the primary display's top-left
// corner, y down); `sourceRect` is display-local top-left. The area keeps its left and bottom edges; when even
// rounding or the 1080p fit shrinks it, its right and top edges move in.

#include "CaptureEngine/Screen/CaptureResolution.h"
#include "Platform/foundation/Geometry.h"
#include "Platform/x11/Display.h"

#include <cstdint>
#include <optional>

namespace CaptureEngine {

struct CaptureArea {
    double x = 0; // left edge
    double y = 0; // bottom edge
    double width = 0;
    double height = 0;

    // The overlay covers exactly one screen and measures its selection from that screen's top-left corner, y down.
    // No clamping to the screen.
    static CaptureArea fromOverlayRect(Platform::Rect selection, Platform::Rect screenFrame);

    bool operator==(const CaptureArea&) const = default;
};

struct AreaCaptureGeometry {
    Platform::Rect sourceRect;      // display-local top-left points
    Platform::Rect telemetryRegion; // global top-left points
    int outputWidth = 2;            // pixels, even, at least 2
    int outputHeight = 2;

    bool operator==(const AreaCaptureGeometry&) const = default;
};

// Pure functions, any thread; the forms that read the session's displays say so.
struct AreaCaptureMapper {
    static AreaCaptureGeometry geometry(const CaptureArea& area, Platform::Rect displayFrame,
                                        Platform::Size displayPixelSize, double primaryHeight,
                                        CaptureResolution resolution);

    // Over the session's displays (throws Platform::X11Error without an X server) or a given layout; nullopt when
    // no screen carries the display number.
    static std::optional<AreaCaptureGeometry> geometry(const CaptureArea& area, uint32_t displayID,
                                                       CaptureResolution resolution);
    static std::optional<AreaCaptureGeometry> geometry(const CaptureArea& area, uint32_t displayID,
                                                       CaptureResolution resolution,
                                                       const Platform::DisplayLayout& layout);

    static Platform::Size nativePixelSize(Platform::Size displayPointSize, double backingScale);

    // The screen's frame size times its backing scale; nullopt when no screen carries the number.
    static std::optional<Platform::Size> displayPixelSize(uint32_t displayID);
    static std::optional<Platform::Size> displayPixelSize(uint32_t displayID, const Platform::DisplayLayout& layout);

    // The backing scale of the screen under the centre of a window frame (global top-left); the main screen's when
    // no screen contains it, and 2 when there is no main screen either.
    static double backingScale(Platform::Rect windowFrame);
    static double backingScale(Platform::Rect windowFrame, const Platform::DisplayLayout& layout);
};

} // namespace CaptureEngine
