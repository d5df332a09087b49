#pragma once

// The capture stream of a take: the screen frames (from the X display, or on a Wayland desktop from the ScreenCast
// portal) and, when asked, the system audio (the default output's monitor on the sound server), started and
// stopped together as the capturer's StreamControlling.
//
// The sound server mixes the program's own sounds into the monitor like any other; it offers no way to leave one
// client's streams out of a monitor, so the system audio here carries them too.

#include "CaptureEngine/Screen/StreamControlling.h"
#include "Platform/foundation/AudioBuffer.h"
#include "Platform/foundation/SerialQueue.h"
#include "Platform/portal/PortalScreenStream.h"
#include "Platform/x11/X11ScreenStream.h"

#include <functional>
#include <memory>
#include <optional>

namespace Platform {
class AudioCaptureStream;
}

namespace CaptureEngine {

class ScreenStream : public StreamControlling {
public:
    struct SystemAudio {
        std::shared_ptr<Platform::SerialQueue> queue; // "pallimor.capture.systemaudio"
        std::function<void(Platform::AudioBuffer)> onBuffer;
    };

    // Frames and the stop report arrive on `sampleQueue`; system-audio buffers on their own queue.
    ScreenStream(Platform::X11ScreenStream::Configuration configuration,
                 std::shared_ptr<Platform::SerialQueue> sampleQueue, Platform::X11ScreenStream::SampleHandler onSample,
                 Platform::X11ScreenStream::StopHandler onStopWithError, std::optional<SystemAudio> systemAudio);
    // Over the portal's stream, opened already (the take's size follows what the user shared).
    ScreenStream(std::shared_ptr<Platform::PortalScreenStream> portal, std::optional<SystemAudio> systemAudio);
    ~ScreenStream() override;

    // Opens the system audio on the default output's monitor, then the screen. Throws Platform::AudioError or
    // Platform::X11Error / ScreenStreamError.
    QCoro::Task<void> startCapture() override;
    QCoro::Task<void> stopCapture() override;
    void copyWholeFrameNextTick() override;
    int64_t mergedTicks() const override;
    int64_t unchangedTicks() const override;

private:
    Platform::X11ScreenStream::Statistics statistics() const;
    struct Sources;
    std::shared_ptr<Sources> sources_;
};

} // namespace CaptureEngine
