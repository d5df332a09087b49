#pragma once

// A second-order Butterworth high-pass filter over mono float samples, run in place, its state carried from call to
// call. Like any causal filter of its kind it shifts the phase of what it passes, most near the corner: to compare
// a filtered signal with its source, filter the source the same way.
//
// Not thread-safe: one stream, one thread at a time.

#include <cstddef>

namespace Platform {

class HighPassFilter {
public:
    // `cornerHz` must lie between 0 and half of `sampleRate`.
    HighPassFilter(double cornerHz, int sampleRate);

    void process(float* samples, std::size_t count);

private:
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double z1_ = 0, z2_ = 0;
};

} // namespace Platform
