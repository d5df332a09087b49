#include "CaptureEngine/Audio/AudioLevelMeter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace CaptureEngine {

void AudioLevelMeter::record(float peak) {
    std::lock_guard lock(mutex_);
    bufferCount_ += 1;
    if (peak > peak_) peak_ = peak;
}

float AudioLevelMeter::peak() const {
    std::lock_guard lock(mutex_);
    return peak_;
}

int AudioLevelMeter::bufferCount() const {
    std::lock_guard lock(mutex_);
    return bufferCount_;
}

float AudioLevelMeter::peakAmplitude(const Platform::AudioBuffer& buffer) {
    size_t count = size_t(buffer.frameCount() * buffer.channels());
    if (const float* samples = buffer.floatSamples()) {
        float largest = 0;
        for (size_t i = 0; i < count; ++i) {
            float magnitude = std::fabs(samples[i]);
            if (magnitude > largest) largest = magnitude; // false for NaN: it never replaces the maximum
        }
        return largest;
    }
    if (const int16_t* samples = buffer.int16Samples()) {
        int largest = 0;
        for (size_t i = 0; i < count; ++i) largest = std::max(largest, std::abs(int(samples[i]))); // |−32768| fits
        // 1/32768 is exact in a float, so full negative scale is exactly 1.0.
        return float(largest) * 3.0517578e-5f;
    }
    return 0;
}

} // namespace CaptureEngine
