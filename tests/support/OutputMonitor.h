#pragma once

// What the test environment's sound output played, recorded from its monitor with the host-clock times the capture
// gives each sample.
//
// The null output renders ahead in blocks of up to two seconds while nobody asks for less. The recording asks for
// short ones, but the output only switches after its current block: `settle` waits that out, and only after it do
// the recorded times say when a sample was played.

#include "Platform/foundation/AudioBuffer.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace Platform {
class AudioCaptureStream;
class SerialQueue;
} // namespace Platform

namespace TestSupport {

class OutputMonitor {
public:
    // Starts recording the default output's monitor, mono float at 48 kHz. Throws when there is none.
    OutputMonitor();
    ~OutputMonitor();

    // Turns the event loop until the output plays in short blocks.
    void settle();
    // Stops recording; then the recorded sound can be looked at.
    void stop();

    // Every recorded sample, in order.
    std::vector<float> samples() const;
    // Host times (ns) at which the level rises above `threshold` after at least `quietMs` below it.
    std::vector<std::int64_t> onsets(float threshold, int quietMs) const;
    // Seconds of recorded sound, counted in samples, in 10 ms stretches whose peak is above `threshold`: how much
    // sound was played, whatever gaps the output ran dry in.
    double loudSeconds(float threshold) const;
    // How far (ms) the times of the sound recorded between two host times (ns) wander from the samples counted
    // between them: a few milliseconds of jitter when the recording kept up; more when the machine starved the
    // recording (samples lost, or late ones stamped as they came), and then its times say nothing about when the
    // sound played.
    double slipMilliseconds(std::int64_t fromNanoseconds, std::int64_t toNanoseconds) const;

private:
    std::shared_ptr<Platform::SerialQueue> queue_;
    std::unique_ptr<Platform::AudioCaptureStream> stream_;
    mutable std::mutex mutex_;
    std::vector<Platform::AudioBuffer> buffers_;
};

} // namespace TestSupport
