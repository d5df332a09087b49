#pragma once

// Voice processing of a microphone, 48 kHz mono float in 10 ms chunks: the echo of what the computer plays is
// taken out (given the far end, the sound that goes to the speakers), low rumble is filtered and steady noise is
// suppressed. Not thread-safe: feed both ends from one thread.

#include <memory>

namespace Platform {

class VoiceProcessor {
public:
    static constexpr int sampleRate = 48000;
    static constexpr int chunkFrames = 480; // 10 ms, the unit the processing works in

    // Throws AudioError(processingFailed).
    VoiceProcessor();
    ~VoiceProcessor();
    VoiceProcessor(const VoiceProcessor&) = delete;
    VoiceProcessor& operator=(const VoiceProcessor&) = delete;

    // One chunk of the far end, as it is played.
    void analyzeFarEnd(const float* chunk);
    // One chunk of the microphone, processed in place. `delayMilliseconds` is our estimate of how long after
    // its analysis a far-end sound comes back into the microphone; the echo canceller refines it itself.
    void processNearEnd(float* chunk, int delayMilliseconds);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace Platform
