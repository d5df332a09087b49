#include "CaptureEngine/AudioLevelMeter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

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

namespace {

float largestMagnitude(const float* samples, size_t count) {
    float largest = 0;
    for (size_t i = 0; i < count; ++i) {
        float magnitude = std::fabs(samples[i]);
        if (magnitude > largest) largest = magnitude; // false for NaN: it never replaces the maximum
    }
    return largest;
}

} // namespace

float AudioLevelMeter::peakAmplitude(const PcmBytes& bytes) {
    if (!bytes.layout || !bytes.data || bytes.length < 1) return 0;
    const auto* data = static_cast<const unsigned char*>(bytes.data);
    if (bytes.layout->isFloat && bytes.layout->bitsPerChannel == 32 && bytes.length >= 4) {
        float largest = 0;
        for (size_t offset = 0; offset + 4 <= bytes.length; offset += 4) {
            float sample;
            std::memcpy(&sample, data + offset, 4); // the bytes need not be aligned for a float
            largest = std::max(largest, largestMagnitude(&sample, 1));
        }
        return largest;
    }
    if (!bytes.layout->isFloat && bytes.layout->bitsPerChannel == 16 && bytes.length >= 2) {
        int largest = 0;
        for (size_t offset = 0; offset + 2 <= bytes.length; offset += 2) {
            int16_t sample;
            std::memcpy(&sample, data + offset, 2);
            largest = std::max(largest, std::abs(int(sample))); // int keeps |−32768| representable
        }
        // 1/32768 is exact in a float, so full negative scale is exactly 1.0.
        return float(largest) * 3.0517578e-5f;
    }
    return 0;
}

float AudioLevelMeter::peakAmplitude(const Platform::AudioBuffer& buffer) {
    return largestMagnitude(buffer.samples.data(), buffer.samples.size());
}

} // namespace CaptureEngine
