#pragma once

// Watching the sound server for microphones coming and going, shared by everything that offers a microphone list.
//
// Opening a watch blocks until the server has listed its devices, and dropping one waits for the sound event thread:
// both happen on the pool, so the main thread never waits for the sound server.

#include <QCoroTask>

#include <functional>
#include <memory>

namespace Platform {

class AudioDeviceEvents;

// Opens a watch on the pool. `changed` runs on the sound event thread once per microphone added or removed: it must
// only queue work. Null, with a warning in the log, when there is no sound server: nothing is watched then.
QCoro::Task<std::shared_ptr<AudioDeviceEvents>> watchMicrophones(std::function<void()> changed);

// Drops a watch on the pool; nothing for none.
void releaseMicrophoneWatch(std::shared_ptr<AudioDeviceEvents> watch);

} // namespace Platform
