#pragma once

// Voice isolation of a recorded voice as a stream, for offline cleaning: any number of mono float samples in, the
// same number out, every output sample `delayFrames()` behind the input sample it comes from.
//
// How it cleans, in 10 ms units: rumble below `highPassCornerHz` is filtered out, then the library's noise
// suppressor takes the noise out at its strongest level. The suppressor alone takes part of the voice with it
// (the weaker parts of each word, more the louder the noise), so the filtered input is mixed back in where someone
// speaks: where a unit stands clearly above the noise floor and the suppressor itself kept most of it, or stands
// far above the floor. Pauses keep the suppressor's whole reduction; a voice with little noise comes out nearly as it
// went in. The floor is the quietest unit of the last 1.5 s, raised by 4.8 dB to the level steady noise reaches on
// average. The figures were chosen by measuring speech in white, pink, babble, hum and fan noise at 0 to 10 dB SNR
// (`bench/VoiceCleanupBench`).
//
// The processing works in 10 ms units, so the isolator holds one unit back: whatever the caller's chunk size, each
// call can hand out as many samples as it took in, and the delay stays fixed. The suppressor's own lag depends on
// the rate (and on the resampling the library does at rates it does not work at natively), so it is measured, once
// per rate and process, rather than assumed.
//
// Not thread-safe: one thread at a time. Every call blocks while it processes.

#include "Platform/audio/HighPassFilter.h"
#include "Platform/audio/VoiceProcessor.h"

#include <cstddef>
#include <deque>
#include <vector>

namespace Platform {

class VoiceIsolator {
public:
    // Below this the voice has nothing worth keeping and rooms have rumble and mains hum.
    static constexpr double highPassCornerHz = 100;

    // Throws AudioError(processingFailed) when the processing cannot be set up at this rate.
    explicit VoiceIsolator(int sampleRate);

    static bool supportsRate(int rate) { return VoiceProcessor::supportsIsolationRate(rate); }
    // Whether the processing can be set up at all on this system.
    static bool isAvailable();
    // The output's fixed lag behind the input at a supported rate, in seconds: a whole number of frames at that
    // rate. The first call for a rate measures the suppressor's lag (a few milliseconds of work); throws
    // AudioError(processingFailed) when the processing cannot be set up at the rate.
    static double delaySeconds(int rate);

    int sampleRate() const { return processor_.rate(); }
    // `delaySeconds()` in frames of this isolator's rate.
    int delayFrames() const;

    // Takes `count` samples from `input` and writes `count` to `output` (they may be the same memory). Throws
    // AudioError(processingStopped) when the processing fails.
    void process(const float* input, float* output, std::size_t count);

private:
    void processUnit();
    double mixTarget(const float* dry, const float* wet, std::size_t count);

    VoiceProcessor processor_;
    HighPassFilter highPass_;
    int suppressorDelay_;           // frames
    double attack_;                 // per-sample approach of the mix towards a higher target
    double release_;                // … towards a lower one
    double mix_ = 0;                // share of the filtered input in the output
    std::deque<double> unitPowers_; // mean square of the last units of filtered input, newest last
    std::vector<float> unit_;       // input waiting for a whole 10 ms unit
    std::vector<float> wet_;        // the unit as the suppressor leaves it
    std::vector<float> dry_;        // filtered input, `suppressorDelay_` behind, so it lines up with the suppressor's
    std::vector<float> processed_;  // output not yet handed out, from `head_`
    std::size_t head_ = 0;
};

} // namespace Platform
