#include "Platform/x11/X11Pointer.h"

#include "Platform/x11/X11Displays.h"
#include "Platform/x11/X11Reply.h"

#include <xcb/xcb.h>

namespace Platform {

X11Pointer::X11Pointer(const std::string& displayName)
    : connection_(std::make_unique<X11Connection>(displayName)), layout_(X11Displays::read(*connection_)) {}

std::optional<PointerState> X11Pointer::query() const {
    xcb_connection_t* raw = connection_->get();
    auto reply = x11Reply(raw, xcb_query_pointer_reply, xcb_query_pointer(raw, connection_->rootWindow()));
    if (!reply) return std::nullopt;
    PointerState state;
    state.location = layout_.globalPoint(reply->root_x, reply->root_y);
    state.leftDown = (reply->mask & XCB_BUTTON_MASK_1) != 0;
    state.rightDown = (reply->mask & XCB_BUTTON_MASK_3) != 0;
    return state;
}

} // namespace Platform
