#include "Platform/portal/ScreenAccess.h"

#include "Platform/desktop/DesktopSession.h"
#include "Platform/portal/ScreenCastPortal.h"
#include "Platform/x11/X11Connection.h"

namespace Platform {

ScreenAccess::Result ScreenAccess::check() {
    if (DesktopSession::current().isWayland()) {
        if (ScreenCastPortal::available()) return {Verdict::granted, {}};
        return {Verdict::waylandSession, waylandText};
    }
    try {
        X11Connection::shared();
        return {Verdict::granted, {}};
    } catch (const X11Error& error) {
        return {Verdict::noDisplay, error.what()};
    }
}

} // namespace Platform
