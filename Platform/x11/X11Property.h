#pragma once

// Reading window properties. Internal to Platform's X11 files (it includes XCB).
//
// A request is sent when the value is made and its reply is awaited on first read, so a caller can send every
// request it needs first and then read them all in one round trip.

#include "Platform/x11/X11Reply.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Platform {

class X11PropertyRequest {
public:
    // `type` 0 accepts any type. Properties longer than `maxBytes` are cut there.
    X11PropertyRequest(xcb_connection_t* connection, uint32_t window, uint32_t property, uint32_t type = 0,
                       uint32_t maxBytes = 1 << 20);

    // An 8-bit property as bytes; nullopt when it is absent, of another type or format, or the window is gone.
    std::optional<std::string> bytes();
    // A 32-bit property as words; nullopt likewise.
    std::optional<std::vector<uint32_t>> words();
    // The property's type as the server reported it; 0 when absent.
    uint32_t type();

private:
    xcb_get_property_reply_t* reply(uint8_t format);

    xcb_connection_t* connection_;
    uint32_t requestedType_;
    xcb_get_property_cookie_t cookie_;
    bool received_ = false;
    X11Reply<xcb_get_property_reply_t> reply_;
};

} // namespace Platform
