#include "CaptureEngine/Pointer/OwnSurfaces.h"

#include "Platform/x11/X11Windows.h"

#include <algorithm>

namespace CaptureEngine::OwnSurfaces {

CursorTelemetryLog::OwnSurfaceAt at(std::vector<uint32_t> windows, std::vector<Platform::Rect> areas,
                                    std::function<std::vector<uint32_t>()> windowsNow) {
    if (windows.empty() && areas.empty() && !windowsNow) return {};
    return [windows = std::move(windows), areas = std::move(areas),
            windowsNow = std::move(windowsNow)](Platform::Point point) {
        if (std::any_of(areas.begin(), areas.end(),
                        [point](const Platform::Rect& area) { return area.contains(point); }))
            return true;
        std::vector<uint32_t> asked = windows;
        if (windowsNow) {
            const std::vector<uint32_t> now = windowsNow();
            asked.insert(asked.end(), now.begin(), now.end());
        }
        if (asked.empty()) return false;
        try {
            return Platform::X11Windows().pressedWindow(point, asked).has_value();
        } catch (const Platform::X11Error&) {
            return false;
        }
    };
}

} // namespace CaptureEngine::OwnSurfaces
