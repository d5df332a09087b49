#include "CaptureEngine/Screen/CaptureTarget.h"

#include "CaptureEngine/Foundation/CaptureError.h"

#include <algorithm>
#include <cmath>

namespace CaptureEngine {
namespace {

const Platform::Display& chooseDisplay(const CaptureOptions& options, const Platform::DisplayLayout& layout) {
    if (options.displayID) {
        if (const auto* display = layout.display(*options.displayID)) return *display;
        std::vector<uint32_t> ids;
        for (const auto& display : layout.displays) ids.push_back(display.id);
        throw CaptureError::displayNotFound(options.displayID, ids);
    }
    if (const auto* main = layout.mainDisplay()) return *main;
    if (!layout.displays.empty()) return layout.displays.front();
    throw CaptureError::displayNotFound(std::nullopt, {});
}

// Global top-left points to root pixels, rounded to whole pixels.
Platform::PixelRect rootPixels(const Platform::DisplayLayout& layout, const Platform::Rect& global) {
    const Platform::Point origin = layout.rootPoint(global.origin());
    return {int(std::lround(origin.x)), int(std::lround(origin.y)),
            int(std::lround(global.width * layout.backingScale)),
            int(std::lround(global.height * layout.backingScale))};
}

void resolveWindow(CaptureTarget& target, const CaptureOptions& options, const Platform::DisplayLayout& layout,
                   const std::vector<Platform::WindowInfo>& windows, const CaptureTarget::WindowFrame& windowFrame) {
    const uint32_t id = *options.windowID;
    auto found = std::find_if(windows.begin(), windows.end(), [id](const auto& window) { return window.id == id; });
    if (found == windows.end()) throw CaptureError::windowNotFound(id);
    const Platform::Rect frame = windowFrame ? windowFrame(id).value_or(found->frame) : found->frame;
    const double scale = AreaCaptureMapper::backingScale(frame, layout);
    target.windowID = id;
    target.windowGeometry = WindowCaptureMapper::geometry(frame, scale, options.resolution);
    target.width = target.windowGeometry->outputWidth;
    target.height = target.windowGeometry->outputHeight;
    target.telemetryRegion = target.windowGeometry->telemetryRegion;
    target.sourceRect = rootPixels(layout, frame);
}

void resolveArea(CaptureTarget& target, const CaptureOptions& options, const Platform::DisplayLayout& layout) {
    target.areaGeometry = AreaCaptureMapper::geometry(*options.area, target.display.id, options.resolution, layout);
    if (!target.areaGeometry) throw CaptureError::areaDisplayUnavailable(target.display.id);
    const Platform::PixelRect displayPixels = rootPixels(layout, target.display.bounds);
    // Judged on the area as chosen: the mapping clamps the source's origin onto the display, which would turn an
    // area far off to the left into the display's left edge.
    if (Platform::intersection(rootPixels(layout, target.areaGeometry->telemetryRegion), displayPixels).width == 0)
        throw CaptureError::areaOutsideDisplay(target.display.id);
    const Platform::Rect& local = target.areaGeometry->sourceRect;
    const Platform::Rect& bounds = target.display.bounds;
    target.sourceRect = rootPixels(layout, {bounds.x + local.x, bounds.y + local.y, local.width, local.height});
    target.readableRect = Platform::intersection(target.sourceRect, displayPixels);
    target.width = target.areaGeometry->outputWidth;
    target.height = target.areaGeometry->outputHeight;
    target.telemetryRegion = target.areaGeometry->telemetryRegion;
}

void resolveDisplay(CaptureTarget& target, const CaptureOptions& options, const Platform::DisplayLayout& layout) {
    const Platform::Size size =
        AreaCaptureMapper::displayPixelSize(target.display.id, layout).value_or(target.display.bounds.size());
    const auto output = options.outputDimensions(size.width, size.height);
    target.width = output.width;
    target.height = output.height;
    target.sourceRect = rootPixels(layout, target.display.bounds);
    target.readableRect = target.sourceRect;
    target.telemetryRegion = target.display.bounds;
}

} // namespace

CaptureTarget CaptureTarget::resolve(const CaptureOptions& options, const Platform::DisplayLayout& layout,
                                     const std::vector<Platform::WindowInfo>& windows, const WindowFrame& windowFrame) {
    CaptureTarget target;
    target.display = chooseDisplay(options, layout);
    if (options.windowID)
        resolveWindow(target, options, layout, windows, windowFrame);
    else if (options.area)
        resolveArea(target, options, layout);
    else
        resolveDisplay(target, options, layout);
    return target;
}

} // namespace CaptureEngine
