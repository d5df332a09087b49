#include "app/Editor/Sound/VoiceoverTexts.h"

#include <vector>

namespace App::VoiceoverTexts {
namespace {

constexpr float unheardDB = -50;

} // namespace

std::optional<std::string> explain(const std::optional<CaptureEngine::VoiceoverTakeResult>& result, bool saved) {
    if (!result) return std::nullopt;
    using Kind = CaptureEngine::VoiceoverStopReason::Kind;
    const std::string kept = saved ? " The take was kept." : "";
    std::vector<std::string> lines;
    switch (result->reason.kind) {
    case Kind::stopped:
        break;
    case Kind::inputLost:
        lines.push_back("Recording stopped: " + result->reason.message + kept);
        break;
    case Kind::writerFailed:
        lines.push_back("Recording stopped because the file couldn't be written (" + result->reason.message + ")." +
                        kept);
        break;
    case Kind::diskFull:
        lines.push_back("Recording stopped because the disk is almost full." + kept +
                        " Free some space before the next take.");
        break;
    }
    if (saved && !(result->peakDB > unheardDB))
        lines.push_back("No sound was heard. Check the microphone and the input volume.");
    if (lines.empty()) return std::nullopt;
    std::string text = lines.front();
    for (size_t i = 1; i < lines.size(); ++i) text += "\n" + lines[i];
    return text;
}

std::optional<std::string> echoNote(bool echoReduction, bool active, const std::string& micName,
                                    const std::optional<std::string>& defaultName) {
    if (!echoReduction || active) return std::nullopt;
    const std::string quotedDefault = defaultName ? "\u201C" + *defaultName + "\u201D" : "the default microphone";
    const std::string which = defaultName ? "this computer's default microphone (" + *defaultName + ")"
                                          : "this computer's default microphone";
    return "Echo reduction works only with " + which + ", so \u201C" + micName + "\u201D records without it. " +
           "Use headphones, or choose " + quotedDefault + ".";
}

} // namespace App::VoiceoverTexts
