#pragma once

// One connection to the X server. Only Platform's X11 files reach the XCB handle; the rest of the system sees the
// values those files build (displays, windows, the pointer, clicks).

#include "Platform/foundation/Error.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

struct xcb_connection_t;

namespace Platform {

// No X server could be reached, or the connection broke. The text names the display.
class X11Error : public ErrorOf<X11Error> {
public:
    using ErrorOf::ErrorOf;
};

// Owns one XCB connection and closes it on destruction. XCB serialises requests itself, so one connection may be
// used from several threads at once; each reply belongs to the thread that asked for it. Events are read only by
// the owner that selected them (the click source has its own connection for that reason).
class X11Connection {
public:
    // Connects to `displayName`, or to $DISPLAY when it is empty, and blocks for the set-up. Throws X11Error when
    // no X server answers, which is also what a Wayland session without XWayland gives.
    explicit X11Connection(const std::string& displayName = {});
    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    // The process-wide connection for short queries (displays, windows). Opened on first use and opened again
    // after it broke or its server went away; safe from any thread. Throws X11Error like the constructor.
    static std::shared_ptr<X11Connection> shared();

    xcb_connection_t* get() const { return connection_; }
    uint32_t rootWindow() const { return root_; }
    const std::string& displayName() const { return displayName_; }

    // True once the server closed the connection or a protocol error broke it; every later request fails.
    bool hasFailed() const;
    // Throws X11Error("<what>: the connection to the X display <name> is broken") once it has failed.
    void throwIfFailed(const char* what) const;

    // The atom of `name`, interned on first request (one round trip) and cached; 0 when the request failed.
    // Safe from any thread.
    uint32_t atom(const std::string& name);
    // The name of `atom`, asked once (one round trip) and cached; empty when the request failed.
    std::string atomName(uint32_t atom);

    // The child of the root that holds `window`: the frame a window manager put it in, or itself when it is one; 0
    // when the window is gone. A few round trips.
    uint32_t topLevelAncestor(uint32_t window);

private:
    xcb_connection_t* connection_ = nullptr;
    uint32_t root_ = 0;
    std::string displayName_;
    std::mutex atomsLock_;
    std::map<std::string, uint32_t> atoms_;     // guarded by atomsLock_
    std::map<uint32_t, std::string> atomNames_; // guarded by atomsLock_
};

} // namespace Platform
