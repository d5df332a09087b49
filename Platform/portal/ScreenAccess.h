#pragma once

// Whether this process can record the screen now. There is no privacy switch to ask here: on an X11 desktop the
// screen can be recorded when its display lets this user in; on a Wayland desktop when the desktop offers the
// ScreenCast portal (whose own dialog then asks the user what to share). A Wayland desktop without the portal is
// refused even though its X11 bridge answers, because through the bridge only X11 windows show: a take would
// record the wrong thing.

#include <string>

namespace Platform {

struct ScreenAccess {
    enum class Verdict {
        granted,
        waylandSession, // a Wayland desktop without the ScreenCast portal
        noDisplay,      // no X display answers for this user
    };
    struct Result {
        Verdict verdict = Verdict::noDisplay;
        std::string detail; // the refusal in the capture layer's lower-case words; empty when granted
    };

    // Asks the X server, or on Wayland the session bus, once (a round trip). Safe from any thread; never throws.
    static Result check();

    static constexpr const char* waylandText =
        "this Wayland session offers no screen sharing portal: Pallimor records a Wayland desktop through "
        "xdg-desktop-portal and the desktop's backend for it (its X11 bridge shows only X11 windows)";
};

} // namespace Platform
