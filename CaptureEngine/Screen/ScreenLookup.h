#pragma once

// The screens as the capture geometry reads them: which screen carries a display number, and the height that
// converts between the two global spaces. Each function has a form over a given layout (pure) and one that reads
// the session's displays (one X round trip, any thread; throws Platform::X11Error without an X server).

#include "Platform/x11/Display.h"

#include <cstdint>
#include <optional>

namespace CaptureEngine {

struct ScreenLookup {
    static Platform::DisplayLayout current();

    // The first screen with this display number, in the system's order (the primary first).
    static std::optional<Platform::Display> screen(uint32_t displayID);
    static std::optional<Platform::Display> screen(uint32_t displayID, const Platform::DisplayLayout& layout);

    // The height of the first screen whose frame origin is exactly (0, 0), else the main screen's height; nullopt
    // when there is neither (callers apply their own fallback).
    static std::optional<double> primaryHeight(const Platform::DisplayLayout& layout);
};

} // namespace CaptureEngine
