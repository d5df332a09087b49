#include "CaptureEngine/Screen/AreaCapture.h"

#include "CaptureEngine/Screen/ScreenLookup.h"

#include <algorithm>

namespace CaptureEngine {

using Platform::DisplayLayout;
using Platform::Rect;
using Platform::Size;

CaptureArea CaptureArea::fromOverlayRect(Rect selection, Rect screenFrame) {
    return {screenFrame.minX() + selection.minX(), screenFrame.minY() + (screenFrame.height - selection.maxY()),
            selection.width, selection.height};
}

AreaCaptureGeometry AreaCaptureMapper::geometry(const CaptureArea& area, Rect displayFrame, Size displayPixelSize,
                                                double primaryHeight, CaptureResolution resolution) {
    // A display side of at most one point counts as one, so a degenerate frame cannot divide by zero.
    const double scaleX = displayPixelSize.width / std::max(displayFrame.width, 1.0);
    const double scaleY = displayPixelSize.height / std::max(displayFrame.height, 1.0);
    const auto output = resolution.outputSize(area.width * scaleX, area.height * scaleY);
    // The point size is re-derived from the even pixel size so that the source, the region and the output agree.
    const double sourceWidth = output.width / (scaleX * output.fit);
    const double sourceHeight = output.height / (scaleY * output.fit);
    AreaCaptureGeometry geometry;
    geometry.sourceRect = {std::max(0.0, area.x - displayFrame.minX()),
                           std::max(0.0, displayFrame.height - (area.y - displayFrame.minY()) - sourceHeight),
                           sourceWidth, sourceHeight};
    geometry.telemetryRegion = {area.x, primaryHeight - (area.y + sourceHeight), sourceWidth, sourceHeight};
    geometry.outputWidth = output.width;
    geometry.outputHeight = output.height;
    return geometry;
}

std::optional<AreaCaptureGeometry> AreaCaptureMapper::geometry(const CaptureArea& area, uint32_t displayID,
                                                               CaptureResolution resolution) {
    return geometry(area, displayID, resolution, ScreenLookup::current());
}

std::optional<AreaCaptureGeometry> AreaCaptureMapper::geometry(const CaptureArea& area, uint32_t displayID,
                                                               CaptureResolution resolution,
                                                               const DisplayLayout& layout) {
    auto screen = ScreenLookup::screen(displayID, layout);
    if (!screen) return std::nullopt;
    const double primaryHeight = ScreenLookup::primaryHeight(layout).value_or(screen->frame.height);
    return geometry(area, screen->frame, nativePixelSize(screen->frame.size(), screen->backingScale), primaryHeight,
                    resolution);
}

Size AreaCaptureMapper::nativePixelSize(Size displayPointSize, double backingScale) {
    return {displayPointSize.width * backingScale, displayPointSize.height * backingScale};
}

std::optional<Size> AreaCaptureMapper::displayPixelSize(uint32_t displayID) {
    return displayPixelSize(displayID, ScreenLookup::current());
}

std::optional<Size> AreaCaptureMapper::displayPixelSize(uint32_t displayID, const DisplayLayout& layout) {
    auto screen = ScreenLookup::screen(displayID, layout);
    if (!screen) return std::nullopt;
    return nativePixelSize(screen->frame.size(), screen->backingScale);
}

double AreaCaptureMapper::backingScale(Rect windowFrame) { return backingScale(windowFrame, ScreenLookup::current()); }

double AreaCaptureMapper::backingScale(Rect windowFrame, const DisplayLayout& layout) {
    const double primaryHeight = ScreenLookup::primaryHeight(layout).value_or(windowFrame.maxY());
    const Platform::Point centre{windowFrame.midX(), primaryHeight - windowFrame.midY()};
    for (const auto& display : layout.displays)
        if (display.frame.contains(centre)) return display.backingScale;
    if (const auto* main = layout.mainDisplay()) return main->backingScale;
    return 2.0;
}

} // namespace CaptureEngine
