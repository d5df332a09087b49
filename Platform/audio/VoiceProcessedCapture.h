#pragma once

// A microphone with voice processing: the echo of what the computer plays (the default output's monitor is the
// far end) is taken out, low rumble filtered and steady noise suppressed. It delivers 48 kHz mono float buffers
// whose host times are those of the microphone's own samples.
//
// Voice processing is tied to the default devices: if the default input or output changes, or the output goes
// away, the capture reports `devicesChanged` and keeps running on what it had; its owner decides whether to
// start again. With no default output at all, only the filtering and the noise suppression run.
//
// Threads: as AudioCaptureStream. Buffers and loss reports arrive on the given queue, in order; a loss may be
// reported more than once.

#include "Platform/audio/PcmFormat.h"
#include "Platform/foundation/AudioBuffer.h"
#include "Platform/foundation/SerialQueue.h"

#include <functional>
#include <memory>
#include <string>

namespace Platform {

class VoiceProcessedCapture {
public:
    struct Lost {
        enum class Kind {
            deviceRemoved,  // the microphone no longer exists
            failed,         // the server ended the microphone's stream, or the connection broke
            devicesChanged, // the default input or output changed, or the output went away
        };
        Kind kind = Kind::failed;
        std::string message; // the server's text, for `failed`
    };
    using BufferHandler = std::function<void(AudioBuffer)>;
    using LostHandler = std::function<void(Lost)>;

    static PcmFormat format() { return {PcmFormat::SampleType::float32, 48000, 1}; }

    // Opens the microphone `inputId` and the default output's monitor, both paused. Throws AudioError
    // (serverUnavailable, streamRefused, deviceUnavailable for the microphone, processingFailed).
    VoiceProcessedCapture(std::string inputId, std::shared_ptr<SerialQueue> queue, BufferHandler onBuffer,
                          LostHandler onLost);
    ~VoiceProcessedCapture();
    VoiceProcessedCapture(const VoiceProcessedCapture&) = delete;
    VoiceProcessedCapture& operator=(const VoiceProcessedCapture&) = delete;

    // Throws AudioError(startFailed). Calling it again does nothing.
    void start();
    // Once it returns no handler runs any more. Calling it again does nothing.
    void stop();

    // Whether a far end was found, so echo is actually being cancelled.
    bool hasFarEnd() const;

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

} // namespace Platform
