#pragma once

// The microphones, the one in use, and its live level for the popover's meter and the heads-up panel's.
//
// While running, the monitor listens to the chosen microphone (the default input when none is chosen, or when the
// chosen one is gone) through its own stream of the sound server; it only measures, never records. Each buffer's
// peak becomes a target on the stream's queue "com.pallimor.miclevel" and reaches the main thread on its own:
// the level rises to a higher target at once and falls back smoothly (0.18 of the target, 0.82 of the level).
// Every start and stop opens a new generation: a level that arrives after `stop()`, or from a stream replaced
// since, is dropped, so a stopped meter reads 0 and stays there. Stopping a stopped monitor changes nothing.
//
// Members run on the main thread; the device list is read on a pool thread and the stream is opened and closed on
// its queue, so nothing here waits for the sound server.

// Qt's headers first: moc parses the standard library's concepts only after them.
#include <QObject>

#include <QCoroTask>

#include "Platform/foundation/AudioBuffer.h"
#include "Platform/foundation/SerialQueue.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace App {

class MicLevelMonitor : public QObject {
    Q_OBJECT

public:
    struct MicDevice {
        std::string id;
        std::string name;
        bool operator==(const MicDevice&) const = default;
    };

    explicit MicLevelMonitor(QObject* parent = nullptr);
    ~MicLevelMonitor() override;

    double level() const { return level_; }
    const std::string& deviceName() const { return deviceName_; }
    // The identifier of the microphone named by `deviceName`: the chosen one, or the default input when none is
    // chosen or the chosen one is gone. None until the list was first read, and while no microphone resolves (the
    // name then keeps the last one's).
    const std::optional<std::string>& deviceID() const { return deviceID_; }
    const std::vector<MicDevice>& availableDevices() const { return availableDevices_; }
    const std::optional<std::string>& selectedDeviceID() const { return selectedDeviceID_; }
    bool running() const { return running_; }

    // Refreshes the device list; when stopped, starts listening (when a microphone can be resolved).
    void start();
    void stop();
    void setSelectedDeviceID(std::optional<std::string> id);
    // Chooses a device: a running monitor listens to it at once (stop, then start).
    void selectDevice(std::string id);
    QCoro::Task<void> refreshDevices();

    // The microphones as the sound server lists them now. Blocks for a round trip; any thread but the sound
    // event thread.
    static std::vector<MicDevice> enumerateDevices();
    // The largest absolute sample (16-bit samples count value / 32768); 0 for an empty buffer. NaN never counts.
    static double peakAmplitude(const Platform::AudioBuffer& buffer);
    // (20 log10 peak + 45) / 35 within [0, 1]; 0 for no sound: -45 dBFS and below read 0, -10 dBFS and above 1.
    static double targetLevel(double peak);
    // The next level after `target` arrives; a fall below `silenceFloor` ends at 0.
    static double smoothed(double level, double target);
    static constexpr double silenceFloor = 0.01;

signals:
    void changed();

private:
    struct Listener;
    void ingest(uint64_t generation, double target);
    void listenerFailed(uint64_t generation);

    double level_ = 0;
    std::string deviceName_ = "Default Microphone";
    std::optional<std::string> deviceID_;
    std::vector<MicDevice> availableDevices_;
    std::optional<std::string> selectedDeviceID_;
    bool running_ = false;
    uint64_t generation_ = 0;
    std::shared_ptr<Platform::SerialQueue> queue_;
    std::shared_ptr<Listener> listener_; // its stream is touched only on queue_
};

} // namespace App
