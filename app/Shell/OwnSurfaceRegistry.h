#pragma once

// The application's own surfaces that the recorder's overlays do not cover: the recording popovers, the status
// menu and the tray icon. A take's telemetry is told of them with the overlays, so that a press on one during the take
// (opening the popover from the icon to stop) is no click of the take. The menu bar controller adds them as it makes
// them; a take reads them as it starts.
//
// Main thread only.

#include "Platform/foundation/Geometry.h"

#include <cstdint>
#include <functional>
#include <vector>

class QSystemTrayIcon;
class QWidget;

namespace App::OwnSurfaceRegistry {

// Each is known until it is destroyed.
void addWindow(QWidget* window);
void addTrayIcon(QSystemTrayIcon* icon);

// The windows' X ids, each made native when it is not yet, so a window first shown during the take is known too.
std::vector<uint32_t> windows();
// The windows' X ids as they are when it is called, on any thread: a window whose X window is made anew (a menu's,
// at each opening) is known by its new id from then on.
std::function<std::vector<uint32_t>()> windowsNow();
// Where the tray icons are, in global top-left points; none for an icon the tray does not place (a desktop's panel
// that draws it itself).
std::vector<Platform::Rect> areas();

} // namespace App::OwnSurfaceRegistry
