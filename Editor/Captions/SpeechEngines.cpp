#include "Editor/Captions/SpeechEngines.h"

#include "Editor/Captions/TranscriptionError.h"
#include "Platform/files/FileWriting.h"
#include "Platform/speech/SpeechRecognizer.h"

#include <algorithm>

namespace Editor {
namespace {

// The installed model speaks English; the C locale (no language chosen at all) is taken as English too.
void requireSupportedLanguage(const QLocale& locale) {
    if (locale.language() == QLocale::English || locale.language() == QLocale::C) return;
    throw TranscriptionError::languageUnsupported(SpeechEngine::languageDisplayName(locale));
}

Platform::SpeechRecognizer loadRecognizer(const QLocale& locale) {
    if (!Platform::SpeechRecognizer::installedModelFolder())
        throw TranscriptionError::languageUnsupported(SpeechEngine::languageDisplayName(locale));
    return Platform::SpeechRecognizer();
}

using OnWord = std::function<void(const TimelineCaptionWord&)>;

// Runs the recogniser over the file and shapes its words; `onWord` sees each word as it is shaped.
std::vector<TimelineCaptionWord> recognize(const std::filesystem::path& audio, const std::string& name,
                                           const QLocale& locale, const OnWord& onWord, std::stop_token stop) {
    requireSupportedLanguage(locale);
    std::vector<TimelineCaptionWord> words;
    auto take = [&](const Platform::RecognizedWord& piece) {
        auto word = SpeechEngine::shapeWord(piece.text, piece.start, piece.end);
        if (!word) return;
        if (onWord) onWord(*word);
        words.push_back(std::move(*word));
    };
    try {
        Platform::SpeechRecognizer recognizer = loadRecognizer(locale);
        auto outcome = recognizer.recognizeFile(audio, take, std::move(stop));
        if (outcome.stopped) throw TranscriptionCancelled();
    } catch (const Platform::FileError&) {
        throw TranscriptionError::unreadable(name);
    } catch (const Platform::SpeechRecognizerError& error) {
        throw TranscriptionError::failed(name, error.message());
    }
    return words;
}

} // namespace

TranscriptionResult ModernEngine::transcribe(const std::filesystem::path& audio, double duration,
                                             const std::string& name, const TranscriptionProgress& progress,
                                             std::stop_token stop) const {
    auto report = [&](const TimelineCaptionWord& word) {
        auto fraction = progressAfterWord(word.end, duration);
        if (fraction && progress) progress(*fraction);
    };
    auto words = recognize(audio, name, locale_.value_or(QLocale()), report, std::move(stop));
    std::stable_sort(words.begin(), words.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
    return {std::string(Platform::SpeechRecognizer::modelLanguage), std::move(words)};
}

TranscriptionResult LegacyEngine::transcribe(const std::filesystem::path& audio, double, const std::string& name,
                                             const TranscriptionProgress&, std::stop_token stop) const {
    auto words = recognize(audio, name, locale_.value_or(QLocale()), {}, std::move(stop));
    return {std::string(Platform::SpeechRecognizer::modelLanguage), std::move(words)};
}

} // namespace Editor
