#include "Platform/audio/HighPassFilter.h"

#include <cmath>
#include <numbers>

namespace Platform {

HighPassFilter::HighPassFilter(double cornerHz, int sampleRate) {
    // The bilinear-transform biquad with Q = 1/√2: flat above the corner, 12 dB an octave below it.
    double omega = 2 * std::numbers::pi * cornerHz / sampleRate;
    double cosine = std::cos(omega);
    double alpha = std::sin(omega) / std::numbers::sqrt2;
    double a0 = 1 + alpha;
    b0_ = (1 + cosine) / 2 / a0;
    b1_ = -(1 + cosine) / a0;
    b2_ = b0_;
    a1_ = -2 * cosine / a0;
    a2_ = (1 - alpha) / a0;
}

void HighPassFilter::process(float* samples, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        double x = samples[i];
        double y = b0_ * x + z1_;
        z1_ = b1_ * x - a1_ * y + z2_;
        z2_ = b2_ * x - a2_ * y;
        samples[i] = float(y);
    }
}

} // namespace Platform
