#include "CaptureEngine/Pointer/OwnSurfaces.h"

#include "Platform/x11/X11Windows.h"

#include <algorithm>

namespace CaptureEngine::OwnSurfaces {

CursorTelemetryLog::OwnSurfaceAt at(std::vector<uint32_t> windows, std::vector<Platform::Rect> areas) {
    if (windows.empty() && areas.empty()) return {};
    return [windows = std::move(windows), areas = std::move(areas)](Platform::Point point) {
        if (std::any_of(areas.begin(), areas.end(),
                        [point](const Platform::Rect& area) { return area.contains(point); }))
            return true;
        if (windows.empty()) return false;
        try {
            const auto shown = Platform::X11Windows().windows(windows);
            return std::any_of(shown.begin(), shown.end(), [point](const Platform::WindowInfo& window) {
                return window.isOnScreen && window.frame.contains(point);
            });
        } catch (const Platform::X11Error&) {
            return false;
        }
    };
}

} // namespace CaptureEngine::OwnSurfaces
