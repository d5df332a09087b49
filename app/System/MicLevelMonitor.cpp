#include "app/System/MicLevelMonitor.h"

#include "CaptureEngine/Audio/MicDevices.h"
#include "Platform/audio/AudioCaptureStream.h"
#include "Platform/foundation/Async.h"
#include "app/Common/AppLog.h"
#include "app/Common/Detached.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace App {
namespace {

struct DeviceReading {
    std::vector<MicLevelMonitor::MicDevice> devices;
    std::optional<MicLevelMonitor::MicDevice> resolved;
};

DeviceReading readDevices(std::optional<std::string> selected) {
    DeviceReading reading;
    try {
        Platform::AudioDeviceSnapshot snapshot = Platform::audioDeviceSnapshot();
        for (const auto& device : CaptureEngine::MicDevices::microphones(snapshot))
            reading.devices.push_back({device.id, device.name});
        if (auto resolved = CaptureEngine::MicDevices::resolve(snapshot, selected))
            reading.resolved = MicLevelMonitor::MicDevice{resolved->id, resolved->name};
    } catch (const std::exception& error) {
        // No sound server: no microphones.
        qCWarning(appSystemLog, "no microphones listed: %s", error.what());
    }
    return reading;
}

} // namespace

// The stream of one generation; lives on the queue.
struct MicLevelMonitor::Listener {
    std::unique_ptr<Platform::AudioCaptureStream> stream;
};

MicLevelMonitor::MicLevelMonitor(QObject* parent)
    : QObject(parent), queue_(std::make_shared<Platform::SerialQueue>("com.pallimor.miclevel")),
      listener_(std::make_shared<Listener>()) {}

MicLevelMonitor::~MicLevelMonitor() {
    // Closing the stream waits for the sound server: the queue does it, handed to the pool that the process's
    // teardown waits for. No level reaches the main thread any more.
    Platform::SerialQueue::release(std::move(queue_), [listener = listener_] { listener->stream.reset(); });
}

std::vector<MicLevelMonitor::MicDevice> MicLevelMonitor::enumerateDevices() { return readDevices({}).devices; }

double MicLevelMonitor::peakAmplitude(const Platform::AudioBuffer& buffer) {
    const int64_t count = buffer.frameCount() * buffer.channels();
    double peak = 0;
    if (const float* samples = buffer.floatSamples()) {
        for (int64_t i = 0; i < count; ++i) peak = std::max(peak, double(std::fabs(samples[i])));
    } else if (const int16_t* samples = buffer.int16Samples()) {
        for (int64_t i = 0; i < count; ++i) peak = std::max(peak, std::abs(int(samples[i])) / 32768.0);
    }
    return peak; // std::max keeps the peak when a sample is NaN
}

double MicLevelMonitor::targetLevel(double peak) {
    if (!(peak > 0)) return 0;
    return std::clamp((20 * std::log10(peak) + 45) / 35, 0.0, 1.0);
}

double MicLevelMonitor::smoothed(double level, double target) {
    if (level < target) return target;
    double next = 0.18 * target + 0.82 * level;
    // A fall that never ends would keep a meter's first bar lit long after the sound stopped: below a hundredth
    // (far under the quietest sound a meter shows) silence reads as silence.
    return next < silenceFloor ? 0 : next;
}

QCoro::Task<void> MicLevelMonitor::refreshDevices() {
    QPointer<MicLevelMonitor> self(this);
    auto selected = selectedDeviceID_;
    auto job = [selected] { return readDevices(selected); };
    auto reading = Platform::runInPool(std::move(job));
    DeviceReading read = co_await std::move(reading);
    if (!self) co_return;
    availableDevices_ = std::move(read.devices);
    deviceID_.reset();
    if (read.resolved) {
        deviceName_ = read.resolved->name;
        deviceID_ = read.resolved->id;
    }
    emit changed();
}

void MicLevelMonitor::start() {
    runDetached(refreshDevices());
    if (running_) return;
    running_ = true;
    const uint64_t generation = ++generation_;
    QPointer<MicLevelMonitor> self(this);
    auto toMain = [self, generation](double target, bool failed) {
        QMetaObject::invokeMethod(
            self.data(),
            [self, generation, target, failed] {
                if (!self) return;
                if (failed)
                    self->listenerFailed(generation);
                else
                    self->ingest(generation, target);
            },
            Qt::QueuedConnection);
    };
    auto listener = listener_;
    auto queue = queue_;
    auto selected = selectedDeviceID_;
    queue_->async([listener, queue, selected, toMain] {
        listener->stream.reset();
        auto device = CaptureEngine::MicDevices::resolve(selected);
        if (!device) return toMain(0, true);
        try {
            Platform::PcmFormat format{Platform::PcmFormat::SampleType::float32, 48000, 1};
            listener->stream = std::make_unique<Platform::AudioCaptureStream>(
                device->id, format, queue,
                [toMain](Platform::AudioBuffer buffer) { toMain(targetLevel(peakAmplitude(buffer)), false); },
                [toMain](Platform::AudioCaptureStream::Ended) { toMain(0, true); });
            listener->stream->start();
        } catch (const std::exception&) {
            listener->stream.reset();
            toMain(0, true);
        }
    });
}

void MicLevelMonitor::stop() {
    if (!running_) return;
    running_ = false;
    ++generation_;
    auto listener = listener_;
    queue_->async([listener] { listener->stream.reset(); });
    level_ = 0;
    emit changed();
}

void MicLevelMonitor::setSelectedDeviceID(std::optional<std::string> id) {
    selectedDeviceID_ = std::move(id);
    if (running_) {
        stop();
        start();
    } else {
        runDetached(refreshDevices());
    }
}

void MicLevelMonitor::selectDevice(std::string id) { setSelectedDeviceID(std::move(id)); }

void MicLevelMonitor::ingest(uint64_t generation, double target) {
    if (!running_ || generation != generation_) return;
    level_ = smoothed(level_, target);
    emit changed();
}

void MicLevelMonitor::listenerFailed(uint64_t generation) {
    if (!running_ || generation != generation_) return;
    // No input could be listened to: stopped, so the next start tries again.
    running_ = false;
    ++generation_;
    level_ = 0;
    emit changed();
}

} // namespace App
