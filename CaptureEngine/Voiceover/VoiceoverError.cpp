#include "CaptureEngine/Voiceover/VoiceoverError.h"

namespace CaptureEngine {
namespace {

std::string describe(VoiceoverError::Kind kind, const std::string& detail) {
    using Kind = VoiceoverError::Kind;
    switch (kind) {
    case Kind::couldNotStart:
        return "The voiceover couldn't start: " + detail;
    case Kind::microphoneDenied:
        return "Pallimor can't use the microphone. Allow it in Sound settings \u2192 Input.";
    case Kind::noMicrophone:
        return "No microphone is connected.";
    case Kind::notEnoughSpace:
        return "There isn't enough free disk space to record. Free some space and try again.";
    case Kind::alreadyRecording:
        return "A voiceover is already recording.";
    case Kind::inputNotRunning:
        return "The microphone isn't running yet. Try again in a moment.";
    }
    return {};
}

} // namespace

VoiceoverError::VoiceoverError(Kind kind, std::string detail)
    : ErrorOf(describe(kind, detail)), kind_(kind), detail_(kind == Kind::couldNotStart ? std::move(detail) : "") {}

} // namespace CaptureEngine
