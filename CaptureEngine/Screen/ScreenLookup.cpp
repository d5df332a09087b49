#include "CaptureEngine/Screen/ScreenLookup.h"

#include "Platform/x11/X11Displays.h"

namespace CaptureEngine {

Platform::DisplayLayout ScreenLookup::current() { return Platform::X11Displays::current(); }

std::optional<Platform::Display> ScreenLookup::screen(uint32_t displayID) { return screen(displayID, current()); }

std::optional<Platform::Display> ScreenLookup::screen(uint32_t displayID, const Platform::DisplayLayout& layout) {
    if (const auto* display = layout.display(displayID)) return *display;
    return std::nullopt;
}

std::optional<double> ScreenLookup::primaryHeight(const Platform::DisplayLayout& layout) {
    for (const auto& display : layout.displays)
        if (display.frame.x == 0 && display.frame.y == 0) return display.frame.height;
    if (const auto* main = layout.mainDisplay()) return main->frame.height;
    return std::nullopt;
}

} // namespace CaptureEngine
