#pragma once

// The voiceover recorder's standard input: the chosen microphone, delivered as 48 kHz mono float buffers.
//
// Two paths. With echo reduction asked for and the chosen device being the current default input, the voice
// processing path runs: what the computer plays (the default output's monitor) is taken out of the
// microphone as echo, and steady noise is suppressed. Voice processing follows the default devices, which is why
// it needs the default input. Every other case runs the plain path: a capture stream bound to the one device.
// `echoReductionActive` tells which path the last start took.
//
// Losses, reported through `onLost` (possibly more than once), and the sound server's events behind them:
//   - the microphone's record stream is killed and its source no longer exists (unplugged, module unloaded),
//     either path: "“<name>” was disconnected."
//   - a server change event names another default source or default sink, or the record stream on the output's
//     monitor ends, voice processing path: "The audio devices changed (a microphone or headphones were plugged
//     in or out)."
//   - the microphone's record stream fails while its source remains (killed by another client, say), or the
//     connection to the server breaks, either path: "The microphone stopped (<the server's text>)."
// A loss changes nothing here: the path keeps its state until the owner calls `stop()`.
//
// Threads: `start()` and `stop()` block for round trips to the sound server; call them from any thread but the
// sound event thread and the microphone's queue. Buffers and losses arrive on the queue "pallimor.voiceover.mic".
// There is no microphone permission on this system, so `start()` never fails as denied.

#include "CaptureEngine/Voiceover/VoiceoverInput.h"
#include "Platform/audio/AudioDevices.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>

namespace Platform {
class AudioCaptureStream;
class SerialQueue;
class VoiceProcessedCapture;
} // namespace Platform

namespace CaptureEngine {

class VoiceoverMic : public VoiceoverInput {
public:
    // Picks the device once: the microphone with the preferred id when it exists, else the default input, else
    // none. Opens nothing. Blocks for a round trip to the sound server.
    VoiceoverMic(std::optional<std::string> preferredDeviceID, bool echoReduction);
    ~VoiceoverMic() override;

    std::optional<std::string> deviceName() const;
    std::optional<std::string> deviceID() const;
    bool echoReduction() const { return echoReduction_; }
    bool echoReductionActive() const { return echoReductionActive_; }

    // Throws VoiceoverError: noMicrophone, or couldNotStart with the reason. Does nothing while running.
    void start() override;
    // Once it returns no buffer and no loss is delivered any more. Does nothing when stopped.
    void stop() override;

    // The loss texts.
    static std::string disconnectedText(const std::string& deviceName);
    static std::string devicesChangedText();
    static std::string stoppedText(const std::string& serverText);

private:
    void startVoiceProcessing();
    void startPlainCapture();

    bool echoReduction_;
    std::optional<Platform::AudioInputDevice> device_;
    std::shared_ptr<Platform::SerialQueue> queue_;
    std::unique_ptr<Platform::VoiceProcessedCapture> voiceProcessing_;
    std::unique_ptr<Platform::AudioCaptureStream> plainCapture_;
    std::atomic<bool> echoReductionActive_ = false; // read from the owner's thread while a start runs elsewhere
};

} // namespace CaptureEngine
