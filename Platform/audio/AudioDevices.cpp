#include "Platform/audio/AudioDevices.h"

#include "Platform/audio/PulseConnection.h"

namespace Platform {
namespace {

using Pulse::Connection;
using Pulse::Operation;

struct SnapshotRequest {
    Connection* connection = nullptr;
    AudioDeviceSnapshot snapshot;
    std::string defaultSinkName;
    std::string defaultSourceName;
    std::string monitorOfDefaultSink;
};

AudioInputDevice deviceFrom(const pa_source_info& info) {
    AudioInputDevice device;
    device.id = info.name ? info.name : "";
    device.name = info.description && *info.description ? info.description : device.id;
    const char* deviceClass = pa_proplist_gets(info.proplist, PA_PROP_DEVICE_CLASS);
    device.isMonitor =
        info.monitor_of_sink != PA_INVALID_INDEX || (deviceClass && std::string(deviceClass) == "monitor");
    return device;
}

void onServerInfo(pa_context*, const pa_server_info* info, void* userdata) {
    auto* request = static_cast<SnapshotRequest*>(userdata);
    if (info) {
        request->defaultSinkName = info->default_sink_name ? info->default_sink_name : "";
        request->defaultSourceName = info->default_source_name ? info->default_source_name : "";
    }
    request->connection->signal();
}

void onSource(pa_context*, const pa_source_info* info, int eol, void* userdata) {
    auto* request = static_cast<SnapshotRequest*>(userdata);
    if (eol == 0 && info) request->snapshot.inputs.push_back(deviceFrom(*info));
    if (eol != 0) request->connection->signal();
}

void onSink(pa_context*, const pa_sink_info* info, int eol, void* userdata) {
    auto* request = static_cast<SnapshotRequest*>(userdata);
    if (eol == 0 && info && info->monitor_source_name) request->monitorOfDefaultSink = info->monitor_source_name;
    if (eol != 0) request->connection->signal();
}

} // namespace

const AudioInputDevice* AudioDeviceSnapshot::input(const std::string& id) const {
    for (const auto& device : inputs) {
        if (device.id == id) return &device;
    }
    return nullptr;
}

AudioDeviceSnapshot audioDeviceSnapshot() {
    auto connection = Connection::shared();
    SnapshotRequest request;
    request.connection = connection.get();
    Connection::Lock lock(*connection);
    auto failed = [&] {
        return AudioError(AudioError::Kind::serverUnavailable,
                          "could not read the sound devices: " + connection->lastErrorText());
    };
    pa_context* context = connection->context();
    if (!connection->await(Operation(pa_context_get_server_info(context, &onServerInfo, &request)))) throw failed();
    if (!connection->await(Operation(pa_context_get_source_info_list(context, &onSource, &request)))) throw failed();
    if (!request.defaultSinkName.empty()) {
        // A default sink that vanished in between simply has no monitor; that is not a failure.
        connection->await(
            Operation(pa_context_get_sink_info_by_name(context, request.defaultSinkName.c_str(), &onSink, &request)));
    }
    auto& snapshot = request.snapshot;
    if (snapshot.input(request.defaultSourceName)) snapshot.defaultInputId = request.defaultSourceName;
    if (const auto* monitor = snapshot.input(request.monitorOfDefaultSink)) snapshot.defaultOutputMonitor = *monitor;
    return snapshot;
}

} // namespace Platform
