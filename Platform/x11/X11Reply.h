#pragma once

// Ownership of what XCB hands out with malloc: replies, errors and events. Internal to Platform's X11 files (it
// includes XCB).

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <type_traits>

namespace Platform {

struct X11FreeDeleter {
    void operator()(void* pointer) const { std::free(pointer); }
};

// Every XCB reply, error and event is owned by one of these from the moment it arrives.
template <typename T>
using X11Reply = std::unique_ptr<T, X11FreeDeleter>;

// Waits for the reply of `cookie`. A request that failed gives nullptr; its error is freed here rather than left on
// the event queue, where nobody would read it on a query-only connection.
template <typename ReplyFunction, typename Cookie>
auto x11Reply(xcb_connection_t* connection, ReplyFunction replyFunction, Cookie cookie) {
    xcb_generic_error_t* error = nullptr;
    auto* raw = replyFunction(connection, cookie, &error);
    std::free(error);
    return X11Reply<std::remove_pointer_t<decltype(raw)>>(raw);
}

} // namespace Platform
