#pragma once

// Tells its owner when the session's displays change: a monitor plugged in or out, a mode or layout change, a
// monitor defined or deleted (RandR screen-change, CRTC, output and resource notifications, all reported alike).
// Owns its own connection and one reader thread; the handler runs on that thread and must only queue work.

#include <functional>
#include <memory>

namespace Platform {

class X11EventThread;

class X11DisplayEvents {
public:
    using Handler = std::function<void()>;

    // Connects and selects the notifications; throws X11Error without an X server or RandR.
    explicit X11DisplayEvents(Handler handler);
    // When it returns the handler is not running and will not run again. Not from the handler.
    ~X11DisplayEvents();
    X11DisplayEvents(const X11DisplayEvents&) = delete;
    X11DisplayEvents& operator=(const X11DisplayEvents&) = delete;

private:
    std::unique_ptr<X11EventThread> reader_;
};

} // namespace Platform
