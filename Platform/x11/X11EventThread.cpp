#include "Platform/x11/X11EventThread.h"

#include "Platform/x11/X11Connection.h"
#include "Platform/x11/X11Reply.h"

#include <xcb/xcb.h>

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace Platform {

X11EventThread::X11EventThread(std::unique_ptr<X11Connection> connection, std::string threadName, EventHandler onEvent,
                               BatchEnd onBatchEnd)
    : connection_(std::move(connection)), threadName_(std::move(threadName)), onEvent_(std::move(onEvent)),
      onBatchEnd_(std::move(onBatchEnd)), wake_(eventfd(0, EFD_CLOEXEC)) {
    if (wake_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
    thread_ = std::thread([this] { run(); });
}

X11EventThread::~X11EventThread() {
    const uint64_t one = 1;
    while (write(wake_, &one, sizeof one) < 0 && errno == EINTR) {
    }
    thread_.join();
    close(wake_);
}

void X11EventThread::run() {
    pthread_setname_np(pthread_self(), threadName_.substr(0, 15).c_str());
    xcb_connection_t* raw = connection_->get();
    pollfd descriptors[2] = {{xcb_get_file_descriptor(raw), POLLIN, 0}, {wake_, POLLIN, 0}};
    while (true) {
        // XCB may already hold events it read with an earlier reply; drain them before sleeping.
        while (X11Reply<xcb_generic_event_t> event{xcb_poll_for_event(raw)}) onEvent_(*event);
        if (onBatchEnd_) onBatchEnd_();
        if (xcb_connection_has_error(raw)) return;
        if (poll(descriptors, 2, -1) < 0 && errno != EINTR) return;
        if (descriptors[1].revents & POLLIN) return;
    }
}

} // namespace Platform
