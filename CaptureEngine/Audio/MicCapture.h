#pragma once

// The microphone of a screen take. Made during the screen capturer's set-up with the take's microphone device
// id; started and stopped with the take; every buffer goes to the callback given at construction, on the
// microphone's own queue "pallimor.capture.mic", in order and one at a time.
//
// The device is chosen once: the preferred microphone when it exists, else the default input. The stream is
// pinned to that device: if it is unplugged the take's microphone track simply ends (the capturer's post-take
// checks notice a short or silent track); the sound server never moves it to another device.

#include "Platform/audio/AudioDevices.h"
#include "Platform/audio/PcmFormat.h"
#include "Platform/foundation/AudioBuffer.h"
#include "Platform/foundation/Error.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Platform {
class AudioCaptureStream;
class SerialQueue;
} // namespace Platform

namespace CaptureEngine {

class MicCapture {
public:
    class MicError : public Platform::ErrorOf<MicError> {
    public:
        enum class Kind { permissionDenied, noMicrophone, cannotConfigure };
        explicit MicError(Kind kind);
        Kind kind() const { return kind_; }
        static std::string description(Kind kind);
        bool operator==(const MicError& other) const { return kind_ == other.kind_; }

    private:
        Kind kind_;
    };

    using BufferCallback = std::function<void(Platform::AudioBuffer)>;

    // The one format every microphone capture asks for: 32-bit float, 48,000 Hz, one channel.
    static const Platform::PcmFormat& pinnedFormat();

    // Chooses the device and opens its stream, paused. Blocks for a few round trips to the sound server; not on
    // the sound event thread. Throws MicError(noMicrophone) when there is no microphone,
    // MicError(cannotConfigure) when the server refuses a stream in the pinned format, and the device's own
    // Platform::AudioError when it cannot be opened.
    MicCapture(std::optional<std::string> preferredDeviceID, BufferCallback onBuffer);
    ~MicCapture();
    MicCapture(const MicCapture&) = delete;
    MicCapture& operator=(const MicCapture&) = delete;

    // There is no microphone permission on this system: the answer is always yes.
    static QCoro::Task<bool> requestAccess();

    // Starts the sound flowing; throws Platform::AudioError(startFailed). Blocks for a round trip.
    void startRunning();
    // Once it returns, the callback is not called any more. Blocks for a round trip.
    void stopRunning();

    const Platform::AudioInputDevice& device() const { return device_; }

private:
    Platform::AudioInputDevice device_;
    std::shared_ptr<Platform::SerialQueue> queue_;
    std::unique_ptr<Platform::AudioCaptureStream> stream_;
};

} // namespace CaptureEngine
