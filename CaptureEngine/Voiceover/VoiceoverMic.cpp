#include "CaptureEngine/Voiceover/VoiceoverMic.h"

#include "CaptureEngine/Audio/MicCapture.h"
#include "CaptureEngine/Audio/MicDevices.h"
#include "CaptureEngine/Voiceover/VoiceoverError.h"
#include "Platform/audio/AudioCaptureStream.h"
#include "Platform/audio/AudioError.h"
#include "Platform/audio/VoiceProcessedCapture.h"
#include "Platform/foundation/SerialQueue.h"

namespace CaptureEngine {

using Platform::AudioError;

std::string VoiceoverMic::disconnectedText(const std::string& deviceName) {
    return VoiceoverError::quoted(deviceName) + " was disconnected.";
}

std::string VoiceoverMic::devicesChangedText() {
    return "The audio devices changed (a microphone or headphones were plugged in or out).";
}

std::string VoiceoverMic::stoppedText(const std::string& serverText) {
    return "The microphone stopped (" + (serverText.empty() ? std::string("unknown error") : serverText) + ").";
}

VoiceoverMic::VoiceoverMic(std::optional<std::string> preferredDeviceID, bool echoReduction)
    : echoReduction_(echoReduction), device_(MicDevices::resolve(preferredDeviceID)),
      queue_(std::make_shared<Platform::SerialQueue>("pallimor.voiceover.mic")) {}

VoiceoverMic::~VoiceoverMic() { stop(); }

std::optional<std::string> VoiceoverMic::deviceName() const {
    return device_ ? std::optional(device_->name) : std::nullopt;
}

std::optional<std::string> VoiceoverMic::deviceID() const {
    return device_ ? std::optional(device_->id) : std::nullopt;
}

void VoiceoverMic::start() {
    if (voiceProcessing_ || plainCapture_) return;
    if (!device_) throw VoiceoverError(VoiceoverError::Kind::noMicrophone);
    std::optional<std::string> defaultInput;
    try {
        defaultInput = Platform::audioDeviceSnapshot().defaultInputId;
    } catch (const AudioError&) {
        // No server to ask: the plain path reports that it cannot open the device.
    }
    if (echoReduction_ && defaultInput == device_->id) {
        startVoiceProcessing();
        echoReductionActive_ = true;
    } else {
        startPlainCapture();
        echoReductionActive_ = false;
    }
}

void VoiceoverMic::startVoiceProcessing() {
    std::string name = device_->name;
    auto onLost = [this, name](Platform::VoiceProcessedCapture::Lost lost) {
        using Kind = Platform::VoiceProcessedCapture::Lost::Kind;
        switch (lost.kind) {
        case Kind::deviceRemoved:
            return reportLost(disconnectedText(name));
        case Kind::devicesChanged:
            return reportLost(devicesChangedText());
        case Kind::failed:
            return reportLost(stoppedText(lost.message));
        }
    };
    try {
        voiceProcessing_ = std::make_unique<Platform::VoiceProcessedCapture>(
            device_->id, queue_, [this](Platform::AudioBuffer buffer) { deliverBuffer(std::move(buffer)); }, onLost);
        voiceProcessing_->start();
    } catch (const AudioError& error) {
        voiceProcessing_.reset();
        if (error.kind() == AudioError::Kind::streamRefused) {
            throw VoiceoverError::couldNotStart(VoiceoverError::quoted(name) + " reports no usable sound format.");
        }
        throw VoiceoverError::couldNotStart(error.what());
    }
}

void VoiceoverMic::startPlainCapture() {
    std::string name = device_->name;
    auto onEnded = [this, name](Platform::AudioCaptureStream::Ended ended) {
        if (ended.kind == Platform::AudioCaptureStream::Ended::Kind::deviceRemoved) {
            reportLost(disconnectedText(name));
        } else {
            reportLost(stoppedText(ended.message));
        }
    };
    try {
        plainCapture_ = std::make_unique<Platform::AudioCaptureStream>(
            device_->id, MicCapture::pinnedFormat(), queue_,
            [this](Platform::AudioBuffer buffer) { deliverBuffer(std::move(buffer)); }, onEnded);
    } catch (const AudioError& error) {
        if (error.kind() == AudioError::Kind::streamRefused) {
            throw VoiceoverError::couldNotStart(VoiceoverError::quoted(name) + " couldn't be opened.");
        }
        throw VoiceoverError::couldNotStart(VoiceoverError::quoted(name) + " couldn't be opened (" + error.what() +
                                            ").");
    }
    try {
        plainCapture_->start();
    } catch (const AudioError&) {
        plainCapture_.reset();
        throw VoiceoverError::couldNotStart(VoiceoverError::quoted(name) + " didn't start.");
    }
}

void VoiceoverMic::stop() {
    if (voiceProcessing_) voiceProcessing_->stop();
    if (plainCapture_) plainCapture_->stop();
    voiceProcessing_.reset();
    plainCapture_.reset();
}

} // namespace CaptureEngine
