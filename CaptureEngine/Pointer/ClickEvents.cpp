#include "CaptureEngine/Pointer/ClickEvents.h"

#include "Platform/x11/X11ClickSource.h"

namespace CaptureEngine {

namespace {

ClickEvent clickEvent(const Platform::MouseButtonEvent& event) {
    return {event.button == Platform::MouseButton::left ? "left" : "right",
            event.pressed ? ClickEvent::Kind::down : ClickEvent::Kind::up,
            Platform::MediaTime::fromNanoseconds(event.hostTimeNanoseconds)};
}

} // namespace

SystemClickEventSource::SystemClickEventSource() = default;

SystemClickEventSource::~SystemClickEventSource() { stop(); }

bool SystemClickEventSource::start(Handler handler) {
    auto listener = std::make_unique<Platform::X11ClickSource>();
    const bool started = listener->start(
        [handler = std::move(handler)](const Platform::MouseButtonEvent& event) { handler(clickEvent(event)); });
    std::lock_guard guard(lock_);
    if (started) listeners_.push_back(std::move(listener));
    return !listeners_.empty();
}

void SystemClickEventSource::stop() {
    std::vector<std::unique_ptr<Platform::X11ClickSource>> stopping;
    {
        std::lock_guard guard(lock_);
        stopping.swap(listeners_);
    }
    for (auto& listener : stopping) listener->stop();
}

size_t SystemClickEventSource::listenerCount() const {
    std::lock_guard guard(lock_);
    return listeners_.size();
}

} // namespace CaptureEngine
