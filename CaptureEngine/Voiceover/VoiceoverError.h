#pragma once

#include "Platform/foundation/Error.h"

#include <string>

namespace CaptureEngine {

// Why a voiceover could not start. `what()` (also `errorDescription()`) is the sentence shown to the user.
class VoiceoverError : public Platform::ErrorOf<VoiceoverError> {
public:
    enum class Kind {
        couldNotStart,
        microphoneDenied,
        noMicrophone,
        notEnoughSpace,
        alreadyRecording,
        inputNotRunning
    };

    explicit VoiceoverError(Kind kind, std::string detail = {});
    static VoiceoverError couldNotStart(std::string detail) {
        return VoiceoverError(Kind::couldNotStart, std::move(detail));
    }

    Kind kind() const { return kind_; }
    // The payload of `couldNotStart`; empty for the other kinds.
    const std::string& detail() const { return detail_; }
    const std::string& errorDescription() const { return message(); }
    bool operator==(const VoiceoverError& other) const { return kind_ == other.kind_ && detail_ == other.detail_; }

    // The quoted device name the microphone's texts begin with: “name”.
    static std::string quoted(const std::string& name) { return "\u201C" + name + "\u201D"; }

private:
    Kind kind_;
    std::string detail_;
};

} // namespace CaptureEngine
