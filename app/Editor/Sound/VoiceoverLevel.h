#pragma once

// The voiceover microphone's live level on the panel's meter, read as the recording window's microphone meter reads
// it: each buffer's linear peak on a 0 … 1 scale (-45 dB and below 0, -10 dB and above 1, linear in dB between),
// rising at once, falling smoothly, and ending at 0 in silence.
//
// A plain value; its owner's thread only.

namespace App {

class VoiceoverLevel {
public:
    double value() const { return value_; }
    // One buffer's linear peak, after the input gain; whether the level changed.
    bool hear(float peak);
    void reset() { value_ = 0; }

private:
    double value_ = 0;
};

} // namespace App
