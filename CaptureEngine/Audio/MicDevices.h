#pragma once

// Which sound inputs count as microphones, and the choice of one from a stored device id. Holds no state:
// every call asks the sound server afresh, so a device plugged in or out shows up on the next call. Calls block
// for one round trip to the server and may be made from any thread but the sound event thread. They never
// throw: without a sound server there simply are no microphones.

#include "Platform/audio/AudioDevices.h"

#include <optional>
#include <string>
#include <vector>

namespace CaptureEngine::MicDevices {

// The microphones, in the server's order.
std::vector<Platform::AudioInputDevice> available();

// The monitor of an output hears what the computer plays: it is never a microphone.
bool isMicrophone(const Platform::AudioInputDevice& device);

// The microphone with the preferred id when it exists; otherwise the default input, when that is a
// microphone; otherwise none.
std::optional<Platform::AudioInputDevice> resolve(const std::optional<std::string>& preferredID);

// The same choices over one snapshot of the server's devices.
std::vector<Platform::AudioInputDevice> microphones(const Platform::AudioDeviceSnapshot& snapshot);
std::optional<Platform::AudioInputDevice> resolve(const Platform::AudioDeviceSnapshot& snapshot,
                                                  const std::optional<std::string>& preferredID);

} // namespace CaptureEngine::MicDevices
