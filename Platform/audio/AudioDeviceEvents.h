#pragma once

// Tells its owner when an input device appears or goes away, when the default input or the default output changes, and
// when the sound server itself is lost.
//
// Handlers run on the sound event thread. They must return quickly, must not block and must not call any
// blocking function of the audio layer (those wait for that very thread): copy the news, queue the work, return.

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Platform {

class AudioDeviceEvents {
public:
    struct Handlers {
        std::function<void(const std::string& inputId)> inputAdded;
        std::function<void(const std::string& inputId)> inputRemoved;
        std::function<void(const std::optional<std::string>& inputId)> defaultInputChanged;
        std::function<void(const std::optional<std::string>& outputId)> defaultOutputChanged;
        std::function<void()> serverLost;
    };

    // Blocks until the current devices are known; throws AudioError(serverUnavailable). Not on the event thread.
    explicit AudioDeviceEvents(Handlers handlers);
    // After it returns no handler runs any more. Not on the event thread.
    ~AudioDeviceEvents();
    AudioDeviceEvents(const AudioDeviceEvents&) = delete;
    AudioDeviceEvents& operator=(const AudioDeviceEvents&) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace Platform
