#pragma once

// Whether a press during a take was on the program's own surfaces, for the telemetry to leave it out: a click on the
// heads-up panel's Stop, the popover or the tray icon is a click on the program, not on what is recorded, and would
// otherwise become the take's last zoom and click effect. A window of the program that another program's window
// covers takes nothing away: a press there is on that other program, a click of the take.

#include "CaptureEngine/Pointer/CursorTelemetryLog.h"
#include "CaptureEngine/Screen/CaptureOptions.h"
#include "Platform/foundation/Geometry.h"

#include <cstdint>
#include <vector>

namespace CaptureEngine::OwnSurfaces {

// On the surfaces: true for a press within `areas`; or that lands on one of `windows`, or of those `now` gives, as the
// X server stacks the windows at the call (on the window, or on the decorations its window manager's frame holds
// around it); or that one of the program's windows received, as `now` tells. The stacking is read over the shared X
// connection at each call (a few round trips: one press, not every sample); no X server shows nothing. Empty when
// there is nothing to look for. Any thread; `now` is called on the caller's.
// The tray's activations: those `now` tells, for a press on an icon the tray draws itself.
CursorTelemetryLog::OwnPresses at(std::vector<uint32_t> windows, std::vector<Platform::Rect> areas,
                                  OwnSurfacesNow now = {});

} // namespace CaptureEngine::OwnSurfaces
