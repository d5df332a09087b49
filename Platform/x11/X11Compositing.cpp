#include "Platform/x11/X11Compositing.h"

#include "Platform/x11/X11Connection.h"
#include "Platform/x11/X11Reply.h"

#include <string>

namespace Platform {

bool x11CompositingManagerRuns() {
    std::shared_ptr<X11Connection> connection;
    try {
        connection = X11Connection::shared();
    } catch (const X11Error&) {
        return false;
    }
    xcb_connection_t* xcb = connection->get();
    // The selection is per screen: find the number of the screen whose root the connection uses.
    int screen = 0;
    for (auto roots = xcb_setup_roots_iterator(xcb_get_setup(xcb)); roots.rem > 0; xcb_screen_next(&roots), ++screen)
        if (roots.data->root == connection->rootWindow()) break;
    const uint32_t selection = connection->atom("_NET_WM_CM_S" + std::to_string(screen));
    if (selection == 0) return false;
    auto owner = x11Reply(xcb, xcb_get_selection_owner_reply, xcb_get_selection_owner(xcb, selection));
    return owner && owner->owner != XCB_NONE;
}

} // namespace Platform
