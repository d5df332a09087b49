#include "Platform/x11/X11DisplayEvents.h"

#include "Platform/x11/X11Connection.h"
#include "Platform/x11/X11EventThread.h"
#include "Platform/x11/X11Reply.h"

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <utility>

namespace Platform {

X11DisplayEvents::X11DisplayEvents(Handler handler) {
    auto connection = std::make_unique<X11Connection>();
    xcb_connection_t* raw = connection->get();
    const auto* extension = xcb_get_extension_data(raw, &xcb_randr_id);
    if (!extension || !extension->present)
        throw X11Error("the X display " + connection->displayName() + " has no RandR extension");
    auto version = x11Reply(raw, xcb_randr_query_version_reply, xcb_randr_query_version(raw, 1, 5));
    if (!version) throw X11Error("the X display " + connection->displayName() + " refused RandR");
    const uint16_t mask = XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
                          XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE | XCB_RANDR_NOTIFY_MASK_RESOURCE_CHANGE;
    xcb_randr_select_input(raw, connection->rootWindow(), mask);
    xcb_flush(raw);
    connection->throwIfFailed("selecting display changes");
    const uint8_t firstEvent = extension->first_event;
    auto changed = std::make_shared<bool>(false);
    auto onEvent = [firstEvent, changed](const xcb_generic_event_t& event) {
        const uint8_t type = event.response_type & 0x7f;
        *changed =
            *changed || type == firstEvent + XCB_RANDR_SCREEN_CHANGE_NOTIFY || type == firstEvent + XCB_RANDR_NOTIFY;
    };
    // Several notifications of one change arrive together; the owner rereads everything once.
    auto onBatchEnd = [changed, handler = std::move(handler)] {
        if (std::exchange(*changed, false)) handler();
    };
    reader_ = std::make_unique<X11EventThread>(std::move(connection), "pallimor.displays", std::move(onEvent),
                                               std::move(onBatchEnd));
}

X11DisplayEvents::~X11DisplayEvents() = default;

} // namespace Platform
