#pragma once

// Our one connection to the PulseAudio server (PipeWire's PulseAudio server serves it the same way). Internal to
// Platform/audio: the rest of the program sees AudioDevices, AudioDeviceEvents and AudioCaptureStream.
//
// The connection runs a threaded main loop: every server callback arrives on its event thread with the loop's
// lock held. Any other thread takes `Lock` before touching the context or a stream, starts an operation and
// waits for it with `await`, which releases the lock while it sleeps. Callbacks never block: they copy what
// they need, `signal()` the waiters and return.
//
// The process keeps one connection while anybody holds it (`shared()`); a connection whose server went away
// is replaced by a fresh one on the next `shared()`.

#include "Platform/audio/AudioError.h"

#include <pulse/pulseaudio.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace Platform::Pulse {

// Owns one reference to a pending server operation.
class Operation {
public:
    Operation() = default;
    explicit Operation(pa_operation* operation) : operation_(operation) {}
    Operation(Operation&& other) noexcept : operation_(std::exchange(other.operation_, nullptr)) {}
    Operation& operator=(Operation&& other) noexcept {
        if (this != &other) {
            reset();
            operation_ = std::exchange(other.operation_, nullptr);
        }
        return *this;
    }
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;
    ~Operation() { reset(); }

    explicit operator bool() const { return operation_ != nullptr; }
    pa_operation* get() const { return operation_; }
    bool isRunning() const { return operation_ && pa_operation_get_state(operation_) == PA_OPERATION_RUNNING; }
    // Under the lock: the operation's callback will not be called any more.
    void cancel() {
        if (isRunning()) pa_operation_cancel(operation_);
    }

private:
    void reset() {
        if (operation_) pa_operation_unref(operation_);
        operation_ = nullptr;
    }
    pa_operation* operation_ = nullptr;
};

struct StreamUnref {
    void operator()(pa_stream* stream) const { pa_stream_unref(stream); }
};
using StreamPtr = std::unique_ptr<pa_stream, StreamUnref>;

// One change the server announced, as the subscription reports it.
struct ServerEvent {
    enum class Facility { source, sink, server, other };
    enum class Type { added, changed, removed };
    Facility facility = Facility::other;
    Type type = Type::changed;
    uint32_t index = PA_INVALID_INDEX;
};

class Connection {
public:
    // Blocks until the server accepted us; throws AudioError(serverUnavailable). Not on the event thread.
    static std::shared_ptr<Connection> shared();

    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    class Lock {
    public:
        explicit Lock(Connection& connection) : mainloop_(connection.mainloop_) {
            pa_threaded_mainloop_lock(mainloop_);
        }
        ~Lock() { pa_threaded_mainloop_unlock(mainloop_); }
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        pa_threaded_mainloop* mainloop_;
    };

    pa_context* context() const { return context_; }
    // Under the lock: whether the connection is still usable.
    bool isAlive() const;
    // Under the lock: the server's text for the last failure of this connection.
    std::string lastErrorText() const;

    // From a callback on the event thread: wakes every thread sleeping in `wait`/`await`.
    void signal() { pa_threaded_mainloop_signal(mainloop_, 0); }
    // Under the lock, not on the event thread: sleeps until some callback signals.
    void wait() { pa_threaded_mainloop_wait(mainloop_); }
    // Under the lock, not on the event thread: sleeps until the operation is done. False when the operation
    // could not be started or the connection died meanwhile; the operation's callback then never runs.
    bool await(const Operation& operation);

    // Under the lock. Listeners run on the event thread with the lock held, and must not block. A lost
    // connection is announced to every listener once, as an event whose facility is `server` and type `removed`.
    using Listener = std::function<void(const ServerEvent&)>;
    int addListener(Listener listener);
    void removeListener(int id);

private:
    void connect();
    static void onContextState(pa_context* context, void* userdata);
    static void onSubscription(pa_context* context, pa_subscription_event_type_t type, uint32_t index, void* userdata);
    void announce(const ServerEvent& event);

    pa_threaded_mainloop* mainloop_ = nullptr;
    pa_context* context_ = nullptr;
    Operation subscription_;
    std::map<int, Listener> listeners_; // guarded by the main loop's lock
    int nextListenerId_ = 1;
    bool lostAnnounced_ = false;
};

// The server's message for an error number, for texts the user may read.
std::string errorText(int error);

} // namespace Platform::Pulse
