#pragma once

// Where the telemetry recorder learns about clicks: presses and releases of the left and right buttons anywhere
// on the screen, each with its host-clock time.

#include "Platform/foundation/MediaTime.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Platform {
class X11ClickSource;
}

namespace CaptureEngine {

struct ClickEvent {
    enum class Kind { down, up };

    std::string button; // "left" or "right"
    Kind kind = Kind::down;
    Platform::MediaTime hostTime; // host clock, nanosecond timescale

    bool operator==(const ClickEvent&) const = default;
};

class ClickEventSource {
public:
    // Callable from any thread; receives one event.
    using Handler = std::function<void(const ClickEvent&)>;

    virtual ~ClickEventSource() = default;
    // True when the source is delivering events to the handler.
    virtual bool start(Handler handler) = 0;
    // Ends delivery.
    virtual void stop() = 0;
};

// Clicks from the X server (XInput2 raw button events). Each `start` installs one more listener beside those
// already installed, and `stop` removes them all, in order; when `stop` returns, no handler runs any more.
// Both are safe from any thread and block for a few X round trips; neither may be called from a handler.
// The handler runs on the listener's own reader thread, in the order the server sends the events.
class SystemClickEventSource final : public ClickEventSource {
public:
    SystemClickEventSource();
    ~SystemClickEventSource() override;

    // Whether any listener is installed: false, delivering nothing, when none is and this one could not be (no X
    // server, or no XInput 2).
    bool start(Handler handler) override;
    void stop() override;

    size_t listenerCount() const;

private:
    mutable std::mutex lock_;
    std::vector<std::unique_ptr<Platform::X11ClickSource>> listeners_; // guarded by lock_
};

} // namespace CaptureEngine
