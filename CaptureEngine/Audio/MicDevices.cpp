#include "CaptureEngine/Audio/MicDevices.h"

#include "CaptureEngine/Foundation/CaptureLog.h"
#include "Platform/audio/AudioError.h"

namespace CaptureEngine::MicDevices {

namespace {
std::optional<Platform::AudioDeviceSnapshot> snapshot() {
    try {
        return Platform::audioDeviceSnapshot();
    } catch (const Platform::AudioError& error) {
        qCWarning(captureLog, "no microphones listed: %s", error.what());
        return std::nullopt;
    }
}
} // namespace

bool isMicrophone(const Platform::AudioInputDevice& device) { return !device.isMonitor; }

std::vector<Platform::AudioInputDevice> microphones(const Platform::AudioDeviceSnapshot& snapshot) {
    std::vector<Platform::AudioInputDevice> result;
    for (const auto& device : snapshot.inputs) {
        if (isMicrophone(device)) result.push_back(device);
    }
    return result;
}

std::optional<Platform::AudioInputDevice> resolve(const Platform::AudioDeviceSnapshot& snapshot,
                                                  const std::optional<std::string>& preferredID) {
    if (preferredID) {
        const auto* preferred = snapshot.input(*preferredID);
        if (preferred && isMicrophone(*preferred)) return *preferred;
    }
    // With no microphone at all the server makes an output's monitor the default input; recording that as
    // the microphone would be the system audio under the wrong name.
    if (snapshot.defaultInputId) {
        const auto* fallback = snapshot.input(*snapshot.defaultInputId);
        if (fallback && isMicrophone(*fallback)) return *fallback;
    }
    return std::nullopt;
}

std::vector<Platform::AudioInputDevice> available() {
    auto current = snapshot();
    return current ? microphones(*current) : std::vector<Platform::AudioInputDevice>{};
}

std::optional<Platform::AudioInputDevice> resolve(const std::optional<std::string>& preferredID) {
    auto current = snapshot();
    return current ? resolve(*current, preferredID) : std::nullopt;
}

} // namespace CaptureEngine::MicDevices
