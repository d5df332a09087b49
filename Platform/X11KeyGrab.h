#pragma once

// One key taken from the whole X session while it lives, so an overlay that must not take the keyboard focus from
// the application being recorded still hears that key (the countdown's Esc). The key is grabbed on the root window
// with any modifiers; while grabbed, no other client receives it.
//
// Owns its own connection and one reader thread; the handler runs on that thread, once per press, and must only
// queue work.

#include <cstdint>
#include <functional>
#include <memory>

namespace Platform {

class X11KeyGrab {
public:
    using Handler = std::function<void()>;

    static constexpr uint32_t escapeKeysym = 0xff1b;

    // Connects and grabs every keycode that carries `keysym`; throws X11Error without an X server, when no key
    // carries it, or when another client holds the grab.
    X11KeyGrab(uint32_t keysym, Handler handler);
    // Releases the grab. When it returns the handler is not running and will not run again. Not from the handler.
    ~X11KeyGrab();
    X11KeyGrab(const X11KeyGrab&) = delete;
    X11KeyGrab& operator=(const X11KeyGrab&) = delete;

private:
    class Reader;
    std::unique_ptr<Reader> reader_;
};

} // namespace Platform
