#include "Platform/ScreenAccess.h"

#include "Platform/X11Connection.h"

#include <cstdlib>

namespace Platform {

ScreenAccess::Result ScreenAccess::check() {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (wayland && *wayland) return {Verdict::waylandSession, waylandText};
    try {
        X11Connection::shared();
        return {Verdict::granted, {}};
    } catch (const X11Error& error) {
        return {Verdict::noDisplay, error.what()};
    }
}

} // namespace Platform
