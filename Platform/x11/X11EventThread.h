#pragma once

// A thread that reads the events of one X connection of its own and hands each to its owner. Waiting in poll() on
// the connection and on a wake-up descriptor lets the owner end it at once, without sending the server anything.
// Only Platform's X11 sources include this header.

#include <xcb/xcb.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace Platform {

class X11Connection;

class X11EventThread {
public:
    // Called on the thread for each event, in the order the server sends them.
    using EventHandler = std::function<void(const xcb_generic_event_t&)>;
    // Called on the thread after each batch of events read together: several notifications of one change arrive
    // at once, and an owner may want to act once for all of them.
    using BatchEnd = std::function<void()>;

    // Starts reading at once; `threadName` is what a debugger or `top -H` shows (at most 15 characters).
    X11EventThread(std::unique_ptr<X11Connection> connection, std::string threadName, EventHandler onEvent,
                   BatchEnd onBatchEnd = {});
    // When it returns neither handler is running nor will run again. Not from a handler.
    ~X11EventThread();
    X11EventThread(const X11EventThread&) = delete;
    X11EventThread& operator=(const X11EventThread&) = delete;

private:
    void run();

    std::unique_ptr<X11Connection> connection_;
    std::string threadName_;
    EventHandler onEvent_;
    BatchEnd onBatchEnd_;
    int wake_;
    std::thread thread_;
};

} // namespace Platform
