#include "Platform/audio/AudioDeviceEvents.h"

#include "Platform/audio/PulseConnection.h"

#include <algorithm>
#include <map>
#include <vector>

namespace Platform {

using Pulse::Connection;
using Pulse::Operation;
using Pulse::ServerEvent;

// Lives on the event thread once constructed: every member below is touched only with the main loop's lock held.
// The server names a removed source only by its index, so the names of the sources are kept by index.
struct AudioDeviceEvents::Impl {
    std::shared_ptr<Connection> connection;
    Handlers handlers;
    int listenerId = 0;
    std::map<uint32_t, std::string> sourceNames;
    std::optional<std::string> defaultInput;
    std::optional<std::string> defaultOutput;
    bool serverInfoKnown = false;
    bool sourcesKnown = false; // the sources listed at construction are not news
    std::vector<Operation> pending;

    void onEvent(const ServerEvent& event);
    void track(pa_operation* operation);
    void askServerInfo() { track(pa_context_get_server_info(connection->context(), &Impl::onServerInfo, this)); }

    static void onSource(pa_context*, const pa_source_info* info, int eol, void* userdata);
    static void onServerInfo(pa_context*, const pa_server_info* info, void* userdata);
};

namespace {
std::optional<std::string> nameOrNone(const char* name) {
    if (!name || !*name) return std::nullopt;
    return std::string(name);
}
} // namespace

void AudioDeviceEvents::Impl::track(pa_operation* operation) {
    std::erase_if(pending, [](const Operation& op) { return !op.isRunning(); });
    pending.emplace_back(operation);
}

void AudioDeviceEvents::Impl::onSource(pa_context*, const pa_source_info* info, int eol, void* userdata) {
    auto* self = static_cast<Impl*>(userdata);
    if (eol == 0 && info && info->name) {
        const bool isNew = self->sourceNames.insert_or_assign(info->index, info->name).second;
        if (isNew && self->sourcesKnown && self->handlers.inputAdded) self->handlers.inputAdded(info->name);
    }
    if (eol != 0) self->connection->signal();
}

void AudioDeviceEvents::Impl::onServerInfo(pa_context*, const pa_server_info* info, void* userdata) {
    auto* self = static_cast<Impl*>(userdata);
    self->connection->signal();
    if (!info) return;
    auto input = nameOrNone(info->default_source_name);
    auto output = nameOrNone(info->default_sink_name);
    if (!self->serverInfoKnown) {
        self->serverInfoKnown = true;
        self->defaultInput = input;
        self->defaultOutput = output;
        return;
    }
    if (input != self->defaultInput) {
        self->defaultInput = input;
        if (self->handlers.defaultInputChanged) self->handlers.defaultInputChanged(input);
    }
    if (output != self->defaultOutput) {
        self->defaultOutput = output;
        if (self->handlers.defaultOutputChanged) self->handlers.defaultOutputChanged(output);
    }
}

void AudioDeviceEvents::Impl::onEvent(const ServerEvent& event) {
    using Facility = ServerEvent::Facility;
    using Type = ServerEvent::Type;
    if (event.facility == Facility::server && event.type == Type::removed) {
        if (handlers.serverLost) handlers.serverLost();
        return;
    }
    if (event.facility == Facility::server) {
        askServerInfo();
        return;
    }
    if (event.facility != Facility::source) return;
    if (event.type == Type::added) {
        track(pa_context_get_source_info_by_index(connection->context(), event.index, &Impl::onSource, this));
    } else if (event.type == Type::removed) {
        auto found = sourceNames.find(event.index);
        if (found == sourceNames.end()) return;
        std::string name = std::move(found->second);
        sourceNames.erase(found);
        if (handlers.inputRemoved) handlers.inputRemoved(name);
    }
}

AudioDeviceEvents::AudioDeviceEvents(Handlers handlers) : impl_(std::make_unique<Impl>()) {
    impl_->connection = Connection::shared();
    impl_->handlers = std::move(handlers);
    auto& connection = *impl_->connection;
    Connection::Lock lock(connection);
    // Listen first, then read the current state: a change in between is then seen, not lost.
    impl_->listenerId =
        connection.addListener([impl = impl_.get()](const ServerEvent& event) { impl->onEvent(event); });
    bool known = connection.await(
        Operation(pa_context_get_source_info_list(connection.context(), &Impl::onSource, impl_.get())));
    impl_->askServerInfo();
    // Awaited through a reference of its own: while this thread waits, a source announced on the event thread is
    // asked about through `pending`, whose growth moves its elements.
    pa_operation* asked = impl_->pending.back().get();
    const Operation serverInfo(asked ? pa_operation_ref(asked) : nullptr);
    known = known && connection.await(serverInfo);
    impl_->sourcesKnown = known;
    if (!known) {
        connection.removeListener(impl_->listenerId);
        for (auto& operation : impl_->pending) operation.cancel();
        throw AudioError(AudioError::Kind::serverUnavailable,
                         "could not read the sound devices: " + connection.lastErrorText());
    }
}

AudioDeviceEvents::~AudioDeviceEvents() {
    Connection::Lock lock(*impl_->connection);
    impl_->connection->removeListener(impl_->listenerId);
    for (auto& operation : impl_->pending) operation.cancel();
}

} // namespace Platform
