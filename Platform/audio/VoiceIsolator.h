#pragma once

// Voice isolation of a recorded voice as a stream, for offline cleaning: any number of mono float samples in, the
// same number out, every output sample `delayFrames()` behind the input sample it comes from. The processing works
// in 10 ms units, so the isolator holds one unit back: whatever the caller's chunk size, each call can hand out as
// many samples as it took in, and the delay stays fixed.
//
// Not thread-safe: one thread at a time. Every call blocks while it processes.

#include "Platform/audio/VoiceProcessor.h"

#include <cstddef>
#include <vector>

namespace Platform {

class VoiceIsolator {
public:
    // Throws AudioError(processingFailed) when the processing cannot be set up at this rate.
    explicit VoiceIsolator(int sampleRate);

    static bool supportsRate(int rate) { return VoiceProcessor::supportsIsolationRate(rate); }
    // Whether the processing can be set up at all on this system.
    static bool isAvailable();
    // The output's fixed lag behind the input at a supported rate, in seconds (measured: within a millisecond).
    static double delaySeconds(int rate);

    int sampleRate() const { return processor_.rate(); }
    // `delaySeconds()` in frames of this isolator's rate.
    int delayFrames() const;

    // Takes `count` samples from `input` and writes `count` to `output` (they may be the same memory). Throws
    // AudioError(processingStopped) when the processing fails.
    void process(const float* input, float* output, std::size_t count);

private:
    VoiceProcessor processor_;
    std::vector<float> unit_;      // input waiting for a whole 10 ms unit
    std::vector<float> processed_; // output not yet handed out, from `head_`
    std::size_t head_ = 0;
};

} // namespace Platform
