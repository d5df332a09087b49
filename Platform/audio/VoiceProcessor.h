#pragma once

// The voice processing library's one home. Two set-ups:
//  - the voiceover microphone, live, 48 kHz mono float in 10 ms chunks: the echo of what the computer plays is
//    taken out (given the far end, the sound that goes to the speakers), low rumble is filtered and steady noise
//    is suppressed;
//  - voice isolation of a recorded voice, offline, at the recording's own rate: noise suppressed at the library's
//    strongest level (the isolator filters rumble itself, at a corner it can also apply elsewhere). No echo
//    canceller (there is no far end) and no gain control, so the voice keeps the level it was recorded at.
// Not thread-safe: feed one processor from one thread at a time.

#include <memory>

namespace Platform {

class VoiceProcessor {
public:
    static constexpr int sampleRate = 48000; // the voiceover microphone's rate
    static constexpr int chunkFrames = 480;  // 10 ms at that rate, the unit the processing works in

    struct Isolation {
        int sampleRate = 48000;
    };

    // The voiceover set-up. Throws AudioError(processingFailed).
    VoiceProcessor();
    // The isolation set-up; its chunks are `frames()` long (10 ms). Throws AudioError(processingFailed), also for
    // a rate `supportsIsolationRate` refuses.
    explicit VoiceProcessor(Isolation isolation);
    ~VoiceProcessor();
    VoiceProcessor(const VoiceProcessor&) = delete;
    VoiceProcessor& operator=(const VoiceProcessor&) = delete;

    // Rates whose 10 ms is a whole number of frames, 8 kHz to 192 kHz: the library works in 10 ms units.
    static bool supportsIsolationRate(int rate);

    int rate() const;
    int frames() const;

    // Voiceover: one chunk of the far end, as it is played.
    void analyzeFarEnd(const float* chunk);
    // Voiceover: one chunk of the microphone, processed in place. `delayMilliseconds` is our estimate of how long
    // after its analysis a far-end sound comes back into the microphone; the echo canceller refines it itself.
    void processNearEnd(float* chunk, int delayMilliseconds);
    // Isolation: one chunk of `frames()` samples, processed in place. Throws AudioError(processingStopped, with the
    // library's status) when the library refuses it.
    void isolate(float* chunk);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace Platform
