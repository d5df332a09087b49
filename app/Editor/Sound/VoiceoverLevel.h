#pragma once

// The voiceover microphone's live level on the panel's meter: each buffer's linear peak read on a 0 … 1 scale
// (-45 dB and below 0, -10 dB and above 1, linear in dB between), rising at once and falling smoothly.
//
// A plain value; its owner's thread only.

namespace App {

class VoiceoverLevel {
public:
    double value() const { return value_; }
    // One buffer's linear peak, after the input gain.
    void hear(float peak) { value_ = nextLevel(value_, meterValue(peak)); }
    void reset() { value_ = 0; }

    // A buffer's linear peak on the meter's 0 … 1 scale.
    static double meterValue(float peak);
    // The meter's next level: rises at once, falls smoothly.
    static double nextLevel(double current, double value);

private:
    double value_ = 0;
};

} // namespace App
