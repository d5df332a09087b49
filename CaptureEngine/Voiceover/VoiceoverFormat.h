#pragma once

// The one audio format of the voiceover chain, and what a finished voiceover take reports.

#include "Platform/audio/PcmFormat.h"
#include "Platform/foundation/AudioBuffer.h"

#include <filesystem>
#include <string>

namespace CaptureEngine {

namespace VoiceoverFormat {
inline constexpr double sampleRate = 48000.0;
inline constexpr float silenceFloorDB = -50.0f;
// Every buffer that reaches the recorder: 32-bit float samples, 48,000 Hz, one channel.
const Platform::PcmFormat& format();
bool matches(const Platform::AudioBuffer& buffer);
} // namespace VoiceoverFormat

// Why a take ended.
struct VoiceoverStopReason {
    enum class Kind {
        stopped,      // the caller stopped the take
        diskFull,     // free space fell below the floor during the take
        inputLost,    // the input reported a loss; `message` is its sentence for the user
        writerFailed, // the file writer failed; `message` is its error text
    };
    Kind kind = Kind::stopped;
    std::string message;

    static VoiceoverStopReason stopped() { return {Kind::stopped, {}}; }
    static VoiceoverStopReason diskFull() { return {Kind::diskFull, {}}; }
    static VoiceoverStopReason inputLost(std::string reason) { return {Kind::inputLost, std::move(reason)}; }
    static VoiceoverStopReason writerFailed(std::string text) { return {Kind::writerFailed, std::move(text)}; }
    bool operator==(const VoiceoverStopReason&) const = default;
};

struct VoiceoverTakeResult {
    std::filesystem::path fileURL;
    double duration = 0; // seconds of audio that reached the take: frames / 48000
    float peakDB = 0;    // 20·log10 of the take's linear peak; minus infinity for a peak of 0
    VoiceoverStopReason reason;

    // Strictly above the silence floor: a take peaking at exactly −50 dB was not heard.
    bool heardSound() const { return peakDB > VoiceoverFormat::silenceFloorDB; }
    bool operator==(const VoiceoverTakeResult&) const = default;
};

} // namespace CaptureEngine
