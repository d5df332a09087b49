#include "Platform/X11KeyGrab.h"

#include "Platform/X11Connection.h"
#include "Platform/X11Reply.h"

#include <xcb/xcb.h>

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <thread>
#include <vector>

namespace Platform {

namespace {

std::vector<xcb_keycode_t> keycodesOf(xcb_connection_t* raw, uint32_t keysym) {
    const xcb_setup_t* setup = xcb_get_setup(raw);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    auto mapping = x11Reply(raw, xcb_get_keyboard_mapping_reply,
                            xcb_get_keyboard_mapping(raw, setup->min_keycode, uint8_t(count)));
    std::vector<xcb_keycode_t> keycodes;
    if (!mapping) return keycodes;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int perCode = mapping->keysyms_per_keycode;
    for (int code = 0; code < count; ++code)
        for (int level = 0; level < perCode; ++level)
            if (syms[code * perCode + level] == keysym) {
                keycodes.push_back(xcb_keycode_t(setup->min_keycode + code));
                break;
            }
    return keycodes;
}

} // namespace

class X11KeyGrab::Reader {
public:
    Reader(std::unique_ptr<X11Connection> connection, std::vector<xcb_keycode_t> keycodes, Handler handler)
        : connection_(std::move(connection)), keycodes_(std::move(keycodes)), handler_(std::move(handler)),
          wake_(eventfd(0, EFD_CLOEXEC)) {
        if (wake_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
        thread_ = std::thread([this] { run(); });
    }

    ~Reader() {
        const uint64_t one = 1;
        while (write(wake_, &one, sizeof one) < 0 && errno == EINTR) {
        }
        thread_.join();
        close(wake_);
        xcb_connection_t* raw = connection_->get();
        for (xcb_keycode_t code : keycodes_) xcb_ungrab_key(raw, code, connection_->rootWindow(), XCB_MOD_MASK_ANY);
        xcb_flush(raw);
    }

private:
    void run() {
        pthread_setname_np(pthread_self(), "pallimor.keygrab");
        xcb_connection_t* raw = connection_->get();
        pollfd descriptors[2] = {{xcb_get_file_descriptor(raw), POLLIN, 0}, {wake_, POLLIN, 0}};
        while (true) {
            while (X11Reply<xcb_generic_event_t> event{xcb_poll_for_event(raw)})
                if ((event->response_type & 0x7f) == XCB_KEY_PRESS) handler_();
            if (xcb_connection_has_error(raw)) return;
            if (poll(descriptors, 2, -1) < 0 && errno != EINTR) return;
            if (descriptors[1].revents & POLLIN) return;
        }
    }

    std::unique_ptr<X11Connection> connection_;
    std::vector<xcb_keycode_t> keycodes_;
    Handler handler_;
    int wake_;
    std::thread thread_;
};

X11KeyGrab::X11KeyGrab(uint32_t keysym, Handler handler) {
    auto connection = std::make_unique<X11Connection>();
    xcb_connection_t* raw = connection->get();
    std::vector<xcb_keycode_t> keycodes = keycodesOf(raw, keysym);
    if (keycodes.empty()) throw X11Error("no key of the X display " + connection->displayName() + " types it");
    for (xcb_keycode_t code : keycodes) {
        X11Reply<xcb_generic_error_t> error{
            xcb_request_check(raw, xcb_grab_key_checked(raw, 1, connection->rootWindow(), XCB_MOD_MASK_ANY, code,
                                                        XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC))};
        if (error) {
            for (xcb_keycode_t taken : keycodes) xcb_ungrab_key(raw, taken, connection->rootWindow(), XCB_MOD_MASK_ANY);
            xcb_flush(raw);
            throw X11Error("another program holds the key on the X display " + connection->displayName() +
                           " (X error " + std::to_string(error->error_code) + ")");
        }
    }
    reader_ = std::make_unique<Reader>(std::move(connection), std::move(keycodes), std::move(handler));
}

X11KeyGrab::~X11KeyGrab() = default;

} // namespace Platform
