#pragma once

// The application's own surfaces that the recorder's overlays do not cover: every top-level window it shows (the
// popovers, the status menu, an alert such as the heads-up panel's discard confirmation, the library, an editor)
// and the tray icon. A take's telemetry is told of them with the overlays, so that a press on one during the take
// (opening the popover from the icon to stop, cancelling the discard) is no click of the take. The windows are
// watched as the application shows and hides them, so none has to be registered; the menu bar controller adds the
// tray icon as it makes it. A tray that draws the icon itself shows no window of the application, so the icon's
// activations are noted too: the press they follow was on the icon. The presses they receive are noted as well: a press
// that closes its window (the heads-up panel's Stop) has often closed it by the time the take looks where it landed.
//
// Main thread only.

#include "CaptureEngine/Screen/CaptureOptions.h"
#include "Platform/foundation/Geometry.h"
#include "Platform/foundation/MediaTime.h"

#include <cstdint>
#include <functional>
#include <vector>

class QSystemTrayIcon;

namespace App::OwnSurfaceRegistry {

// Known until it is destroyed; its activations are noted from then on, so it is added before anything else hears of
// them (which may take a while to answer one).
void addTrayIcon(QSystemTrayIcon* icon);

// The X ids of the application's top-level windows on screen as they are when it is called, on any thread: a window
// shown later, or whose X window is made anew (a menu's, at each opening), is known by its id from then on. The
// watch starts at the first call, before the take it is asked for.
std::function<std::vector<uint32_t>()> windowsNow();
// The latest presses of the left and right buttons the application's windows received within their bounds, on any
// thread, each at the host-clock time the X server stamped it (the time a click source gives the same press). The
// watch starts at the first call, as above.
std::function<std::vector<CaptureEngine::ReceivedPress>()> pressesNow();
// The latest activations of the tray icons by a click, on any thread, each at the host-clock time the application
// heard of it: the one word of a click on an icon that a tray draws itself (a StatusNotifier host).
std::function<std::vector<Platform::MediaTime>()> trayActivationsNow();
// Where the tray icons are, in global top-left points; none for an icon the tray does not place (a desktop's panel
// that draws it itself).
std::vector<Platform::Rect> areas();

} // namespace App::OwnSurfaceRegistry
