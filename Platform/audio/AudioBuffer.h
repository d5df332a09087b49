#pragma once

// The audio values shared by capture, voice processing and the writers.

#include <cstdint>
#include <vector>

namespace Platform {

// A linear PCM layout a capture stream can be asked for. Our streams deliver interleaved little-endian samples.
struct PcmFormat {
    enum class SampleType { float32, int16 };

    SampleType sampleType = SampleType::float32;
    int sampleRate = 48000;
    int channels = 1;

    int bytesPerFrame() const { return channels * (sampleType == SampleType::float32 ? 4 : 2); }
    bool operator==(const PcmFormat&) const = default;
};

// One buffer of captured sound: interleaved 32-bit float samples (full scale is ±1.0), and the host-clock time
// (CLOCK_MONOTONIC, nanoseconds) at which its first sample was captured, already corrected for the latency of
// the device and the sound server. A plain value: whoever receives one owns it and may change it.
struct AudioBuffer {
    std::vector<float> samples;
    int channels = 1;
    int sampleRate = 48000;
    int64_t hostTimeNanoseconds = 0;

    int64_t frameCount() const { return channels > 0 ? int64_t(samples.size()) / channels : 0; }
    int64_t durationNanoseconds() const { return sampleRate > 0 ? frameCount() * 1'000'000'000 / sampleRate : 0; }
    bool operator==(const AudioBuffer&) const = default;
};

} // namespace Platform
