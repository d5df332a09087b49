#pragma once

// The system's two speech engines, both drivers of the one on-device recogniser (PocketSphinx with its installed
// US-English model); the transcriber picks one. Both hear the sound in the language of the user's locale and
// refuse any language the installed model does not speak, rather than send the sound anywhere. Both treat sound
// without speech as no words, not as an error.
//
// `ModernEngine` reports progress after every word and returns the words sorted by start; `LegacyEngine` reports
// none and returns them in the recogniser's order. Either blocks for the whole recognition: call it on a worker.

#include "Editor/Captions/SpeechEngine.h"

namespace Editor {

class ModernEngine final : public SpeechEngine {
public:
    // `locale` stands in for the user's; without it the application's default locale at the time of each call.
    explicit ModernEngine(std::optional<QLocale> locale = std::nullopt) : locale_(std::move(locale)) {}
    TranscriptionResult transcribe(const std::filesystem::path& audio, double duration, const std::string& name,
                                   const TranscriptionProgress& progress, std::stop_token stop) const override;

private:
    std::optional<QLocale> locale_;
};

class LegacyEngine final : public SpeechEngine {
public:
    explicit LegacyEngine(std::optional<QLocale> locale = std::nullopt) : locale_(std::move(locale)) {}
    TranscriptionResult transcribe(const std::filesystem::path& audio, double duration, const std::string& name,
                                   const TranscriptionProgress& progress, std::stop_token stop) const override;

private:
    std::optional<QLocale> locale_;
};

} // namespace Editor
