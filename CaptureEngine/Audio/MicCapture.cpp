#include "CaptureEngine/Audio/MicCapture.h"

#include "CaptureEngine/Audio/MicDevices.h"
#include "Platform/audio/AudioCaptureStream.h"
#include "Platform/audio/AudioError.h"
#include "Platform/foundation/SerialQueue.h"

namespace CaptureEngine {

MicCapture::MicError::MicError(Kind kind) : ErrorOf(description(kind)), kind_(kind) {}

std::string MicCapture::MicError::description(Kind kind) {
    switch (kind) {
    case Kind::permissionDenied:
        return "microphone access denied (Sound settings \u2192 Input)";
    case Kind::noMicrophone:
        return "no microphone device available";
    case Kind::cannotConfigure:
        return "could not configure microphone capture session";
    }
    return {};
}

const Platform::PcmFormat& MicCapture::pinnedFormat() {
    static const Platform::PcmFormat format{Platform::PcmFormat::SampleType::float32, 48000, 1};
    return format;
}

MicCapture::MicCapture(std::optional<std::string> preferredDeviceID, BufferCallback onBuffer)
    : queue_(std::make_shared<Platform::SerialQueue>("pallimor.capture.mic")) {
    auto chosen = MicDevices::resolve(preferredDeviceID);
    if (!chosen) throw MicError(MicError::Kind::noMicrophone);
    device_ = *chosen;
    try {
        stream_ = std::make_unique<Platform::AudioCaptureStream>(device_.id, pinnedFormat(), queue_,
                                                                 std::move(onBuffer), nullptr);
    } catch (const Platform::AudioError& error) {
        if (error.kind() == Platform::AudioError::Kind::streamRefused) throw MicError(MicError::Kind::cannotConfigure);
        throw;
    }
}

MicCapture::~MicCapture() = default;

QCoro::Task<bool> MicCapture::requestAccess() { co_return true; }

void MicCapture::startRunning() { stream_->start(); }

void MicCapture::stopRunning() { stream_->stop(); }

} // namespace CaptureEngine
