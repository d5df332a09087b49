#include "CaptureEngine/Screen/WindowCapture.h"

#include "Platform/x11/X11Connection.h"
#include "Platform/x11/X11Windows.h"

#include <algorithm>

namespace CaptureEngine {

using Platform::Point;
using Platform::Rect;

namespace {
// Into [0, upper], both ends included; a negative upper bound (a malformed region) pins to 0.
double pinned(double value, double upper) { return std::min(std::max(value, 0.0), std::max(upper, 0.0)); }
} // namespace

WindowCaptureGeometry WindowCaptureMapper::geometry(Rect windowFrame, double backingScale,
                                                    CaptureResolution resolution) {
    const double scale = std::max(backingScale, 0.01);
    const auto output =
        resolution.outputSize(scale * std::max(windowFrame.width, 1.0), scale * std::max(windowFrame.height, 1.0));
    WindowCaptureGeometry geometry;
    geometry.telemetryRegion = {windowFrame.minX(), windowFrame.minY(), output.width / (scale * output.fit),
                                output.height / (scale * output.fit)};
    geometry.outputWidth = output.width;
    geometry.outputHeight = output.height;
    return geometry;
}

Point WindowCaptureMapper::mapToPayload(Point point, Rect liveWindow, Rect payloadRegion) {
    const double liveWidth = std::max(liveWindow.width, 1.0);
    const double liveHeight = std::max(liveWindow.height, 1.0);
    const double scale = std::min({payloadRegion.width / liveWidth, payloadRegion.height / liveHeight, 1.0});
    return {pinned((point.x - liveWindow.minX()) * scale, liveWidth * scale),
            pinned((point.y - liveWindow.minY()) * scale, liveHeight * scale)};
}

std::optional<Rect> WindowFrameProbe::frame(uint32_t windowID) {
    try {
        return Platform::X11Windows().frame(windowID);
    } catch (const Platform::X11Error&) {
        return std::nullopt;
    }
}

} // namespace CaptureEngine
