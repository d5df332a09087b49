#pragma once

// Whether this process can record the screen now. There is no privacy switch to ask here: the screen can be
// recorded when the session is an X11 one whose display lets this user in. A Wayland session is refused even
// though its X11 bridge answers, because through the bridge only X11 windows show: a take would record the
// wrong thing.

#include <string>

namespace Platform {

struct ScreenAccess {
    enum class Verdict {
        granted,
        waylandSession, // WAYLAND_DISPLAY is set
        noDisplay,      // no X display answers for this user
    };
    struct Result {
        Verdict verdict = Verdict::noDisplay;
        std::string detail; // the refusal in the capture layer's lower-case words; empty when granted
    };

    // Asks the X server once (a round trip over the shared connection, opened when needed). Safe from any thread;
    // never throws.
    static Result check();

    static constexpr const char* waylandText =
        "this is a Wayland session: Pallimor records X11 sessions only (its X11 bridge shows only X11 windows)";
};

} // namespace Platform
