#pragma once

// The microphone's peak level over a screen take and how many buffers it delivered. The capture callback
// records each buffer's peak on the microphone queue; the capturer's stop reads the totals to warn about a
// silent or absent microphone. Every access takes the lock once, so the two sides may run at the same time.

#include "Platform/foundation/AudioBuffer.h"

#include <mutex>

namespace CaptureEngine {

class AudioLevelMeter {
public:
    // Counts one buffer and raises the peak to `peak` when it is larger (a NaN never raises it).
    void record(float peak);
    float peak() const;
    int bufferCount() const;

    // The largest absolute sample value of one buffer, linear (full scale 1.0), over every channel alike: 32-bit
    // floats as they are, signed 16-bit integers scaled by 1/32768. An empty buffer gives 0, and a NaN sample never
    // replaces the running maximum.
    static float peakAmplitude(const Platform::AudioBuffer& buffer);

private:
    mutable std::mutex mutex_;
    float peak_ = 0;      // guarded by mutex_
    int bufferCount_ = 0; // guarded by mutex_
};

} // namespace CaptureEngine
