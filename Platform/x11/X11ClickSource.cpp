#include "Platform/x11/X11ClickSource.h"

#include "Platform/foundation/HostClock.h"
#include "Platform/foundation/PlatformLog.h"
#include "Platform/x11/X11Connection.h"
#include "Platform/x11/X11EventThread.h"
#include "Platform/x11/X11Reply.h"

#include <xcb/xcb.h>
#include <xcb/xinput.h>

namespace Platform {
namespace {

constexpr int64_t nanosecondsPerMillisecond = 1'000'000;

bool selectRawButtons(X11Connection& connection) {
    xcb_connection_t* raw = connection.get();
    const auto* extension = xcb_get_extension_data(raw, &xcb_input_id);
    if (!extension || !extension->present) return false;
    // 2.1 is the version from which raw events reach the client even while another client holds a grab.
    auto version = x11Reply(raw, xcb_input_xi_query_version_reply, xcb_input_xi_query_version(raw, 2, 2));
    if (!version || version->major_version < 2) return false;
    struct {
        xcb_input_event_mask_t head;
        uint32_t mask;
    } selection{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
                XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE};
    auto cookie = xcb_input_xi_select_events_checked(raw, connection.rootWindow(), 1, &selection.head);
    X11Reply<xcb_generic_error_t> error(xcb_request_check(raw, cookie));
    return !error;
}

void deliverClick(const xcb_generic_event_t& event, uint8_t opcode, const X11ClickSource::Handler& handler) {
    if ((event.response_type & 0x7f) != XCB_GE_GENERIC) return;
    const auto& generic = reinterpret_cast<const xcb_ge_generic_event_t&>(event);
    if (generic.extension != opcode) return;
    if (generic.event_type != XCB_INPUT_RAW_BUTTON_PRESS && generic.event_type != XCB_INPUT_RAW_BUTTON_RELEASE) return;
    const auto& button = reinterpret_cast<const xcb_input_raw_button_press_event_t&>(event);
    auto translated = X11ClickSource::translate(button.detail, generic.event_type == XCB_INPUT_RAW_BUTTON_PRESS,
                                                button.time, HostClock::nowNanoseconds());
    if (translated) handler(*translated);
}

} // namespace

X11ClickSource::X11ClickSource(std::string displayName) : displayName_(std::move(displayName)) {}

X11ClickSource::~X11ClickSource() { stop(); }

bool X11ClickSource::start(Handler handler) {
    std::lock_guard guard(lock_);
    if (reader_) return true;
    std::unique_ptr<X11Connection> connection;
    try {
        connection = std::make_unique<X11Connection>(displayName_);
    } catch (const X11Error& error) {
        qCWarning(platformLog, "clicks are not watched: %s", error.what());
        return false;
    }
    if (!selectRawButtons(*connection)) return false;
    const uint8_t opcode = xcb_get_extension_data(connection->get(), &xcb_input_id)->major_opcode;
    reader_ =
        std::make_unique<X11EventThread>(std::move(connection), "pallimor.clicks",
                                         [opcode, handler = std::move(handler)](const xcb_generic_event_t& event) {
                                             deliverClick(event, opcode, handler);
                                         });
    return true;
}

void X11ClickSource::stop() {
    std::unique_ptr<X11EventThread> reader;
    {
        std::lock_guard guard(lock_);
        reader = std::move(reader_);
    }
    reader.reset(); // joins the reader thread outside the lock
}

bool X11ClickSource::isRunning() const {
    std::lock_guard guard(lock_);
    return reader_ != nullptr;
}

std::optional<MouseButtonEvent> X11ClickSource::translate(uint32_t button, bool pressed, uint32_t serverTimeMs,
                                                          int64_t hostNowNanoseconds) {
    MouseButton which;
    if (button == 1) {
        which = MouseButton::left;
    } else if (button == 3) {
        which = MouseButton::right;
    } else {
        return std::nullopt;
    }
    return MouseButtonEvent{which, pressed, hostNanoseconds(serverTimeMs, hostNowNanoseconds)};
}

int64_t X11ClickSource::hostNanoseconds(uint32_t serverTimeMs, int64_t hostNowNanoseconds) {
    int64_t nowMs = hostNowNanoseconds / nanosecondsPerMillisecond;
    if (hostNowNanoseconds < 0 && hostNowNanoseconds % nanosecondsPerMillisecond != 0) --nowMs;
    // The signed distance, modulo 2^32, from now to the stamp; a stamp just before a wrap of the low 32 bits and
    // one just after both land next to now.
    const auto distance = static_cast<int32_t>(serverTimeMs - static_cast<uint32_t>(nowMs));
    return (nowMs + distance) * nanosecondsPerMillisecond;
}

} // namespace Platform
