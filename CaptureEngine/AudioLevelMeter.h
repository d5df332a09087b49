#pragma once

// The microphone's peak level over a screen take and how many buffers it delivered. The capture callback
// records each buffer's peak on the microphone queue; the capturer's stop reads the totals to warn about a
// silent or absent microphone. Every access takes the lock once, so the two sides may run at the same time.

#include "Platform/audio/AudioBuffer.h"

#include <cstddef>
#include <mutex>
#include <optional>

namespace CaptureEngine {

class AudioLevelMeter {
public:
    // Counts one buffer and raises the peak to `peak` when it is larger (a NaN never raises it).
    void record(float peak);
    float peak() const;
    int bufferCount() const;

    // Raw PCM bytes and what is known of their layout, for buffers that come from elsewhere than our capture.
    struct PcmLayout {
        bool isFloat = true;
        int bitsPerChannel = 32;
    };
    struct PcmBytes {
        const void* data = nullptr;
        size_t length = 0;               // bytes the data pointer covers; never read past
        std::optional<PcmLayout> layout; // none: the buffer says nothing of its format
    };

    // The largest absolute sample value, linear (full scale 1.0), over every channel alike. 32-bit floats and
    // signed 16-bit integers are measured; any other layout, or a buffer without data or layout, gives 0.
    static float peakAmplitude(const PcmBytes& bytes);
    static float peakAmplitude(const Platform::AudioBuffer& buffer);

private:
    mutable std::mutex mutex_;
    float peak_ = 0;      // guarded by mutex_
    int bufferCount_ = 0; // guarded by mutex_
};

} // namespace CaptureEngine
