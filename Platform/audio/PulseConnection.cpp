#include "Platform/audio/PulseConnection.h"

#include "Platform/foundation/ThreadPriority.h"

#include <mutex>
#include <vector>

namespace Platform::Pulse {

std::string errorText(int error) {
    const char* text = pa_strerror(error);
    return text ? text : "unknown error";
}

std::shared_ptr<Connection> Connection::shared() {
    static std::mutex mutex;
    static std::weak_ptr<Connection> current;
    std::lock_guard guard(mutex);
    if (auto existing = current.lock()) {
        Lock lock(*existing);
        if (existing->isAlive()) return existing;
    }
    auto fresh = std::make_shared<Connection>();
    fresh->connect();
    current = fresh;
    return fresh;
}

Connection::Connection() {
    mainloop_ = pa_threaded_mainloop_new();
    if (!mainloop_) throw AudioError(AudioError::Kind::serverUnavailable, "could not make the sound event loop");
    context_ = pa_context_new(pa_threaded_mainloop_get_api(mainloop_), "Pallimor");
    if (!context_) {
        pa_threaded_mainloop_free(mainloop_);
        throw AudioError(AudioError::Kind::serverUnavailable, "could not make a sound server context");
    }
}

Connection::~Connection() {
    {
        Lock lock(*this);
        subscription_.cancel();
        subscription_ = Operation();
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_set_subscribe_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
    }
    pa_threaded_mainloop_stop(mainloop_);
    pa_context_unref(context_);
    pa_threaded_mainloop_free(mainloop_);
}

void Connection::connect() {
    pa_context_set_state_callback(context_, &Connection::onContextState, this);
    pa_context_set_subscribe_callback(context_, &Connection::onSubscription, this);
    // Never start a server of our own: the desktop runs one, and a test must not leave one behind.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        throw AudioError(AudioError::Kind::serverUnavailable,
                         "could not connect to the sound server: " + errorText(pa_context_errno(context_)));
    }
    // This thread hands the server every sample played and recorded: on a busy machine a late turn is a gap.
    // Queued before the loop runs: once it runs, the loop may finish and free the one-shot event before libpulse
    // has finished setting it up, which aborts the process.
    pa_threaded_mainloop_once_unlocked(
        mainloop_, [](pa_threaded_mainloop*, void*) { raiseCurrentThreadPriority(); }, nullptr);
    if (pa_threaded_mainloop_start(mainloop_) < 0) {
        throw AudioError(AudioError::Kind::serverUnavailable, "could not start the sound event loop");
    }
    Lock lock(*this);
    for (;;) {
        pa_context_state_t state = pa_context_get_state(context_);
        if (state == PA_CONTEXT_READY) break;
        if (!PA_CONTEXT_IS_GOOD(state)) {
            throw AudioError(AudioError::Kind::serverUnavailable,
                             "could not connect to the sound server: " + lastErrorText());
        }
        wait();
    }
    auto mask =
        pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER);
    subscription_ = Operation(pa_context_subscribe(context_, mask, nullptr, nullptr));
}

bool Connection::isAlive() const { return pa_context_get_state(context_) == PA_CONTEXT_READY; }

std::string Connection::lastErrorText() const { return errorText(pa_context_errno(context_)); }

bool Connection::await(const Operation& operation) {
    if (!operation) return false;
    while (pa_operation_get_state(operation.get()) == PA_OPERATION_RUNNING) {
        if (!isAlive()) {
            // The caller's reply record is about to go away: its callback must never run.
            pa_operation_cancel(operation.get());
            return false;
        }
        wait();
    }
    return pa_operation_get_state(operation.get()) == PA_OPERATION_DONE;
}

int Connection::addListener(Listener listener) {
    int id = nextListenerId_++;
    listeners_.emplace(id, std::move(listener));
    return id;
}

void Connection::removeListener(int id) { listeners_.erase(id); }

void Connection::announce(const ServerEvent& event) {
    // A listener may remove itself or another one while we go round: look each up afresh.
    std::vector<int> ids;
    for (const auto& [id, listener] : listeners_) ids.push_back(id);
    for (int id : ids) {
        auto found = listeners_.find(id);
        if (found != listeners_.end()) found->second(event);
    }
}

void Connection::onContextState(pa_context* context, void* userdata) {
    auto* self = static_cast<Connection*>(userdata);
    if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context)) && !self->lostAnnounced_) {
        self->lostAnnounced_ = true;
        self->announce({ServerEvent::Facility::server, ServerEvent::Type::removed, PA_INVALID_INDEX});
    }
    self->signal();
}

void Connection::onSubscription(pa_context*, pa_subscription_event_type_t type, uint32_t index, void* userdata) {
    auto* self = static_cast<Connection*>(userdata);
    ServerEvent event;
    event.index = index;
    switch (type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) {
    case PA_SUBSCRIPTION_EVENT_SOURCE:
        event.facility = ServerEvent::Facility::source;
        break;
    case PA_SUBSCRIPTION_EVENT_SINK:
        event.facility = ServerEvent::Facility::sink;
        break;
    case PA_SUBSCRIPTION_EVENT_SERVER:
        event.facility = ServerEvent::Facility::server;
        break;
    default:
        return;
    }
    switch (type & PA_SUBSCRIPTION_EVENT_TYPE_MASK) {
    case PA_SUBSCRIPTION_EVENT_NEW:
        event.type = ServerEvent::Type::added;
        break;
    case PA_SUBSCRIPTION_EVENT_REMOVE:
        event.type = ServerEvent::Type::removed;
        break;
    default:
        event.type = ServerEvent::Type::changed;
        break;
    }
    self->announce(event);
}

} // namespace Platform::Pulse
