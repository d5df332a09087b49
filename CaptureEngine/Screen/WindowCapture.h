#pragma once

// Window takes: the even output size and the region the pointer is measured against, and where a window is now.
// Frames and regions are global top-left points (origin at the primary display's top-left corner, y down).

#include "CaptureEngine/Screen/CaptureResolution.h"
#include "Platform/foundation/Geometry.h"

#include <cstdint>
#include <optional>

namespace CaptureEngine {

struct WindowCaptureGeometry {
    // The window's left and top edges; its size re-derived from the output size, so rounding moves the right and
    // bottom edges in.
    Platform::Rect telemetryRegion;
    int outputWidth = 2;
    int outputHeight = 2;

    bool operator==(const WindowCaptureGeometry&) const = default;
};

// Pure functions, any thread.
struct WindowCaptureMapper {
    // A window side below one point counts as one and a scale below 0.01 as 0.01.
    static WindowCaptureGeometry geometry(Platform::Rect windowFrame, double backingScale,
                                          CaptureResolution resolution);

    // The pointer relative to the region fixed at the take's start, following the window where it is now: a window
    // that grew is scaled down into the region, one that shrank is not scaled up, and a pointer outside the window
    // is pinned to its nearest edge (both ends included). For an unchanged window this is the pointer's offset
    // from the region's top-left corner, clamped into the region.
    static Platform::Point mapToPayload(Platform::Point point, Platform::Rect liveWindow, Platform::Rect payloadRegion);
};

struct WindowFrameProbe {
    // The window's current frame, decorations included; nullopt when it is gone, its frame is empty, or the X
    // server cannot be reached. One or two round trips on the shared X connection; any thread; never throws (the
    // telemetry sampler calls it on every tick of a window take).
    static std::optional<Platform::Rect> frame(uint32_t windowID);
};

} // namespace CaptureEngine
