#pragma once

// Global presses and releases of the left and right mouse buttons, anywhere on the X display, from XInput2 raw
// events. Raw events reach us whichever window is under the pointer and whoever holds a grab, and they come
// from the master pointer, so each physical press arrives once.
//
// Button 1 is left and button 3 is right; every other button (middle, wheel, side buttons) produces nothing.
// Times are on the host clock (CLOCK_MONOTONIC, nanoseconds): the server stamps events with its 32-bit
// millisecond clock, which a local X server on Linux reads from CLOCK_MONOTONIC, so a stamp is that clock's
// milliseconds modulo 2^32 and is unwrapped against the host clock when the event is read.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace Platform {

class X11EventThread;

enum class MouseButton { left, right };

struct MouseButtonEvent {
    MouseButton button = MouseButton::left;
    bool pressed = false;
    // CLOCK_MONOTONIC nanoseconds; whole milliseconds, as the server stamps them.
    int64_t hostTimeNanoseconds = 0;

    bool operator==(const MouseButtonEvent&) const = default;
};

// Owns its own connection and one reader thread while started.
class X11ClickSource {
public:
    // Called on the source's reader thread, once per event, in the order the server sends them.
    using Handler = std::function<void(const MouseButtonEvent&)>;

    explicit X11ClickSource(std::string displayName = {});
    ~X11ClickSource(); // stops
    X11ClickSource(const X11ClickSource&) = delete;
    X11ClickSource& operator=(const X11ClickSource&) = delete;

    // Connects, asks for raw button events and starts the reader thread. Returns false (delivering nothing) when
    // the display cannot be reached, has no XInput 2, or refuses the selection; true when already started.
    // Blocks for a few round trips.
    bool start(Handler handler);
    // Ends delivery: when it returns, the handler is not running and will not be called again. Must not be
    // called from the handler. Safe to call when not started.
    void stop();
    bool isRunning() const;

    // The event for a raw button event: nothing for buttons other than 1 and 3.
    static std::optional<MouseButtonEvent> translate(uint32_t button, bool pressed, uint32_t serverTimeMs,
                                                     int64_t hostNowNanoseconds);
    // The host-clock time of a server stamp: the instant on the host clock, within 2^31 ms of now, whose
    // milliseconds modulo 2^32 equal the stamp.
    static int64_t hostNanoseconds(uint32_t serverTimeMs, int64_t hostNowNanoseconds);

private:
    std::string displayName_;
    mutable std::mutex lock_;
    std::unique_ptr<X11EventThread> reader_; // guarded by lock_
};

} // namespace Platform
