#pragma once

// The microphones the voiceover panel offers. While open it holds the list, read on the pool, and a watch on the
// sound server that reads it again whenever a microphone comes or goes. Each new list is announced, and said to
// bring other microphones when their identifiers differ, in order, from the last list's (a device renamed under
// the same identifier does not); the first list after opening always does.
//
// Main thread only; the watch's callback hops to the main thread. A list or a watch that arrives after closing is
// dropped.

#include <QObject>

#include "app/System/MicLevelMonitor.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Platform {
class AudioDeviceEvents;
}

namespace App {

class VoiceoverMicList : public QObject {
    Q_OBJECT

public:
    using Device = MicLevelMonitor::MicDevice;

    explicit VoiceoverMicList(QObject* parent = nullptr);
    ~VoiceoverMicList() override;

    const std::vector<Device>& devices() const { return devices_; }
    // Reads the list, then watches for changes; nothing when already open.
    void open();
    // Stops watching; lists still being read are dropped.
    void close();

signals:
    // A new list; `otherDevices` when its identifiers differ from the last list's, and for the first after opening.
    void changed(bool otherDevices);

private:
    void watch();
    void refresh();
    void listed(std::vector<Device> devices, bool first);

    std::vector<Device> devices_;
    std::shared_ptr<Platform::AudioDeviceEvents> deviceEvents_;
    uint64_t watchGeneration_ = 0;
    bool isOpen_ = false;
};

} // namespace App
