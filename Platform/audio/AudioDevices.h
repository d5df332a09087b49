#pragma once

// The sound server's devices as the rest of the program sees them. Every call asks the server afresh, so a
// device plugged in or out shows up on the next call.

#include <optional>
#include <string>
#include <vector>

namespace Platform {

// One source of the sound server: a microphone, a line input, or the monitor of an output (what that output
// plays). `id` is the server's stable source name; `name` is the description a user recognises.
struct AudioInputDevice {
    std::string id;
    std::string name;
    bool isMonitor = false;

    bool operator==(const AudioInputDevice&) const = default;
};

struct AudioDeviceSnapshot {
    std::vector<AudioInputDevice> inputs; // every source, monitors included, in the server's order
    std::optional<std::string> defaultInputId;
    // The monitor of the default output: the system audio, what the computer plays.
    std::optional<AudioInputDevice> defaultOutputMonitor;

    const AudioInputDevice* input(const std::string& id) const;
};

// Blocks for one round trip to the server. Any thread but the sound event thread (so not from inside an
// AudioDeviceEvents handler). Throws AudioError(serverUnavailable) when there is no server.
AudioDeviceSnapshot audioDeviceSnapshot();

} // namespace Platform
