#include "Platform/desktop/DesktopSession.h"

#include <cstdlib>

namespace Platform {

namespace {

std::string environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

} // namespace

DesktopSession DesktopSession::current() {
    return {environmentValue("XDG_SESSION_TYPE"), environmentValue("WAYLAND_DISPLAY")};
}

bool DesktopSession::isWayland() const {
    if (sessionType == "wayland") return true;
    if (sessionType == "x11") return false;
    return !waylandDisplay.empty();
}

} // namespace Platform
