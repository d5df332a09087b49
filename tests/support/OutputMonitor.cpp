#include "tests/support/OutputMonitor.h"

#include "Platform/audio/AudioCaptureStream.h"
#include "Platform/audio/AudioDevices.h"
#include "Platform/foundation/SerialQueue.h"
#include "tests/support/PumpUntil.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace TestSupport {

using namespace Platform;

namespace {
constexpr int sampleRate = 48000;
// Longer than the longest block the null output renders at once.
constexpr int settleMilliseconds = 2500;
} // namespace

OutputMonitor::OutputMonitor() : queue_(std::make_shared<SerialQueue>("test.output.monitor")) {
    auto monitor = audioDeviceSnapshot().defaultOutputMonitor;
    if (!monitor) throw std::runtime_error("the sound server has no output monitor");
    stream_ = std::make_unique<AudioCaptureStream>(
        monitor->id, PcmFormat{PcmFormat::SampleType::float32, sampleRate, 1}, queue_,
        [this](AudioBuffer buffer) {
            std::lock_guard lock(mutex_);
            buffers_.push_back(std::move(buffer));
        },
        [](AudioCaptureStream::Ended) {});
    stream_->start();
}

OutputMonitor::~OutputMonitor() { stop(); }

void OutputMonitor::settle() { pumpFor(settleMilliseconds); }

void OutputMonitor::stop() { stream_->stop(); }

std::vector<float> OutputMonitor::samples() const {
    std::lock_guard lock(mutex_);
    std::vector<float> all;
    for (const AudioBuffer& buffer : buffers_)
        all.insert(all.end(), buffer.floatSamples(), buffer.floatSamples() + buffer.frameCount());
    return all;
}

std::vector<std::int64_t> OutputMonitor::onsets(float threshold, int quietMs) const {
    std::lock_guard lock(mutex_);
    std::vector<std::int64_t> found;
    std::int64_t lastLoud = std::numeric_limits<std::int64_t>::min() / 2;
    for (const AudioBuffer& buffer : buffers_) {
        const float* samples = buffer.floatSamples();
        std::int64_t start = buffer.presentationTime().nanoseconds().value_or(0);
        for (std::int64_t i = 0; i < buffer.frameCount(); ++i) {
            if (std::fabs(samples[i]) < threshold) continue;
            std::int64_t at = start + i * 1'000'000'000 / sampleRate;
            if (at - lastLoud > std::int64_t(quietMs) * 1'000'000) found.push_back(at);
            lastLoud = at;
        }
    }
    return found;
}

double OutputMonitor::slipMilliseconds(std::int64_t fromNanoseconds, std::int64_t toNanoseconds) const {
    std::lock_guard lock(mutex_);
    std::int64_t counted = 0;
    std::int64_t least = std::numeric_limits<std::int64_t>::max();
    std::int64_t most = std::numeric_limits<std::int64_t>::min();
    for (const AudioBuffer& buffer : buffers_) {
        std::int64_t start = buffer.presentationTime().nanoseconds().value_or(0);
        if (start < fromNanoseconds || start > toNanoseconds) continue;
        std::int64_t offset = start - counted * 1'000'000'000 / sampleRate;
        least = std::min(least, offset);
        most = std::max(most, offset);
        counted += buffer.frameCount();
    }
    return most < least ? 0.0 : double(most - least) / 1e6;
}

double OutputMonitor::loudSeconds(float threshold) const {
    std::lock_guard lock(mutex_);
    constexpr int stretch = sampleRate / 100;
    std::int64_t loudStretches = 0;
    int inStretch = 0;
    float peak = 0;
    for (const AudioBuffer& buffer : buffers_) {
        const float* samples = buffer.floatSamples();
        for (std::int64_t i = 0; i < buffer.frameCount(); ++i) {
            peak = std::max(peak, std::fabs(samples[i]));
            if (++inStretch < stretch) continue;
            if (peak > threshold) ++loudStretches;
            inStretch = 0;
            peak = 0;
        }
    }
    return double(loudStretches * stretch) / sampleRate;
}

} // namespace TestSupport
