#include "Platform/x11/X11Property.h"

#include <cstring>

namespace Platform {

X11PropertyRequest::X11PropertyRequest(xcb_connection_t* connection, uint32_t window, uint32_t property, uint32_t type,
                                       uint32_t maxBytes)
    : connection_(connection), requestedType_(type),
      cookie_(xcb_get_property(connection, 0, window, property, type, 0, (maxBytes + 3) / 4)) {}

xcb_get_property_reply_t* X11PropertyRequest::reply(uint8_t format) {
    if (!received_) {
        reply_ = x11Reply(connection_, xcb_get_property_reply, cookie_);
        received_ = true;
    }
    if (!reply_ || reply_->type == XCB_ATOM_NONE || reply_->format != format) return nullptr;
    // A property of another type comes back with its type and no value.
    if (requestedType_ != XCB_GET_PROPERTY_TYPE_ANY && reply_->type != requestedType_) return nullptr;
    return reply_.get();
}

std::optional<std::string> X11PropertyRequest::bytes() {
    auto* value = reply(8);
    if (!value) return std::nullopt;
    auto length = xcb_get_property_value_length(value);
    return std::string(static_cast<const char*>(xcb_get_property_value(value)), size_t(length));
}

std::optional<std::vector<uint32_t>> X11PropertyRequest::words() {
    auto* value = reply(32);
    if (!value) return std::nullopt;
    auto count = size_t(xcb_get_property_value_length(value)) / 4;
    std::vector<uint32_t> result(count);
    if (count > 0) std::memcpy(result.data(), xcb_get_property_value(value), count * 4);
    return result;
}

uint32_t X11PropertyRequest::type() {
    reply(0);
    return reply_ ? reply_->type : 0;
}

} // namespace Platform
