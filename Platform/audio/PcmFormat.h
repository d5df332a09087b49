#pragma once

namespace Platform {

// A linear PCM layout a capture stream can be asked for: interleaved, little-endian samples.
struct PcmFormat {
    enum class SampleType { float32, int16 };

    SampleType sampleType = SampleType::float32;
    int sampleRate = 48000;
    int channels = 1;

    int bytesPerFrame() const { return channels * (sampleType == SampleType::float32 ? 4 : 2); }
    bool operator==(const PcmFormat&) const = default;
};

} // namespace Platform
