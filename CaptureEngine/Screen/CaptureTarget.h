#pragma once

// What a take records, worked out from its options and the session's displays and windows: the display, the
// window or the area, the root pixels to copy, the movie's size and the region the pointer is measured against.

#include "CaptureEngine/Screen/AreaCapture.h"
#include "CaptureEngine/Screen/CaptureOptions.h"
#include "CaptureEngine/Screen/WindowCapture.h"
#include "Platform/x11/Display.h"
#include "Platform/x11/X11ScreenStream.h"
#include "Platform/x11/X11Windows.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace CaptureEngine {

struct CaptureTarget {
    Platform::Display display;
    std::optional<uint32_t> windowID;
    Platform::PixelRect sourceRect; // root pixels; unused for a window
    // The part of `sourceRect` on the display (root pixels): an area that runs past the display's edge records
    // black there, never the neighbouring display or pixels the server cannot give.
    Platform::PixelRect readableRect;
    int width = 2; // the screen movie's size, even
    int height = 2;
    Platform::Rect telemetryRegion; // global top-left points
    std::optional<AreaCaptureGeometry> areaGeometry;
    std::optional<WindowCaptureGeometry> windowGeometry;

    // Where a window is now (global top-left points), nullopt when it is gone.
    using WindowFrame = std::function<std::optional<Platform::Rect>(uint32_t)>;

    // A window id wins over an area. Throws CaptureError: displayNotFound, windowNotFound, areaDisplayUnavailable,
    // areaOutsideDisplay.
    static CaptureTarget resolve(const CaptureOptions& options, const Platform::DisplayLayout& layout,
                                 const std::vector<Platform::WindowInfo>& windows, const WindowFrame& windowFrame);
};

} // namespace CaptureEngine
