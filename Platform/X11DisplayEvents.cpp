#include "Platform/X11DisplayEvents.h"

#include "Platform/X11Connection.h"
#include "Platform/X11Reply.h"

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <thread>

namespace Platform {

class X11DisplayEvents::Reader {
public:
    Reader(std::unique_ptr<X11Connection> connection, uint8_t firstEvent, Handler handler)
        : connection_(std::move(connection)), firstEvent_(firstEvent), handler_(std::move(handler)),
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
    }

private:
    void run() {
        pthread_setname_np(pthread_self(), "pallimor.displays");
        xcb_connection_t* raw = connection_->get();
        pollfd descriptors[2] = {{xcb_get_file_descriptor(raw), POLLIN, 0}, {wake_, POLLIN, 0}};
        while (true) {
            bool changed = false;
            while (X11Reply<xcb_generic_event_t> event{xcb_poll_for_event(raw)}) {
                const uint8_t type = event->response_type & 0x7f;
                changed = changed || type == firstEvent_ + XCB_RANDR_SCREEN_CHANGE_NOTIFY ||
                          type == firstEvent_ + XCB_RANDR_NOTIFY;
            }
            // Several notifications of one change arrive together; the owner rereads everything once.
            if (changed) handler_();
            if (xcb_connection_has_error(raw)) return;
            if (poll(descriptors, 2, -1) < 0 && errno != EINTR) return;
            if (descriptors[1].revents & POLLIN) return;
        }
    }

    std::unique_ptr<X11Connection> connection_;
    uint8_t firstEvent_;
    Handler handler_;
    int wake_;
    std::thread thread_;
};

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
    reader_ = std::make_unique<Reader>(std::move(connection), extension->first_event, std::move(handler));
}

X11DisplayEvents::~X11DisplayEvents() = default;

} // namespace Platform
