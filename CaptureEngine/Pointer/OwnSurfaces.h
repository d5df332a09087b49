#pragma once

// Where the program's own surfaces are at a press during a take, for the telemetry to leave out a press on them: a
// click on the heads-up panel's Stop, the popover or the tray icon is a click on the program, not on what is
// recorded, and would otherwise become the take's last zoom and click effect. A window of the program that another
// program's window covers takes nothing away: a press there is on that other program, a click of the take.

#include "CaptureEngine/Pointer/CursorTelemetryLog.h"
#include "Platform/foundation/Geometry.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace CaptureEngine::OwnSurfaces {

// True for a point within `areas`, or that lands on one of `windows`, or of those `windowsNow` gives at the call, as
// the X server stacks the windows at the call (on the window, or on the decorations its window manager's frame holds
// around it). The stacking is read over the shared X connection at each call (a few round trips: one press, not
// every sample); no X server shows nothing. Empty when there is nothing to
// look for. Any thread; `windowsNow` is called on the caller's.
CursorTelemetryLog::OwnSurfaceAt at(std::vector<uint32_t> windows, std::vector<Platform::Rect> areas,
                                    std::function<std::vector<uint32_t>()> windowsNow = {});

} // namespace CaptureEngine::OwnSurfaces
