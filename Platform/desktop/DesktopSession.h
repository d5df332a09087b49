#pragma once

// What kind of desktop this process runs on. On a Wayland desktop the X display is XWayland's, which shows only
// the X11 windows: the screen is recorded through the desktop's ScreenCast portal there, while the program's own
// windows stay X11 clients (their placement and stacking need it).

#include <string>

namespace Platform {

struct DesktopSession {
    std::string sessionType;    // XDG_SESSION_TYPE
    std::string waylandDisplay; // WAYLAND_DISPLAY

    // This process's session, from its environment.
    static DesktopSession current();

    // The session's type when it tells one; otherwise a Wayland display means a Wayland desktop.
    bool isWayland() const;
};

} // namespace Platform
