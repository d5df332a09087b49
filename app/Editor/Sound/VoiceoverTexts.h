#pragma once

// The voiceover panel's explanations: how a take ended, and why the chosen microphone records without echo
// reduction. Pure functions.

#include "CaptureEngine/Voiceover/VoiceoverFormat.h"

#include <optional>
#include <string>

namespace App::VoiceoverTexts {

// The warning for how a take ended; none when there is nothing to say.
std::optional<std::string> explain(const std::optional<CaptureEngine::VoiceoverTakeResult>& result, bool saved);

// Why the chosen microphone records without echo reduction; none when that is not so.
std::optional<std::string> echoNote(bool echoReduction, bool active, const std::string& micName,
                                    const std::optional<std::string>& defaultName);

} // namespace App::VoiceoverTexts
