#include "Platform/x11/X11DisplayCheck.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <string_view>

namespace Platform::X11DisplayCheck {

std::optional<std::string> obstacle() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform != nullptr && *platform != '\0' && !std::string_view(platform).starts_with("xcb")) {
        return std::nullopt;
    }
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') return "DISPLAY is not set";
    xcb_connection_t* connection = xcb_connect(display, nullptr);
    bool failed = xcb_connection_has_error(connection) != 0;
    xcb_disconnect(connection); // also for a failed connection, which xcb allocates too
    if (failed) return std::string("the X display ") + display + " cannot be opened";
    return std::nullopt;
}

} // namespace Platform::X11DisplayCheck
