#pragma once

// On-device speech recognition with PocketSphinx and its installed US-English model. Nothing is fetched: when the
// model package is not installed the recogniser cannot be made.
//
// The sound is split into utterances where the recogniser's voice detector hears silence, each utterance decoded
// as it ends, so memory stays flat for any length and words arrive while the rest is still being read. Word times
// count from the first sample of the input. PocketSphinx's own markers (utterance start and end, silence, noise
// and filler tokens) are not words and never reach the caller; a word's alternate-pronunciation tag ("read(2)")
// is taken off.
//
// Loading the model and recognising block for long: use a worker thread. One recogniser belongs to one thread at
// a time; separate recognisers may run at once.

#include "Platform/foundation/Error.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

class SpeechRecognizerError : public ErrorOf<SpeechRecognizerError> {
public:
    using ErrorOf::ErrorOf;
};

struct RecognizedWord {
    std::string text;
    double start = 0; // seconds from the first sample
    double end = 0;

    bool operator==(const RecognizedWord&) const = default;
};

class SpeechRecognizer {
public:
    // The installed model's language, BCP 47.
    static constexpr std::string_view modelLanguage = "en-US";
    // What the model hears: mono samples at this rate.
    static constexpr int sampleRate = 16000;

    // The folder that holds the model's acoustic model, language model and dictionary, or nullopt when the model
    // package is not installed. Never throws.
    static std::optional<std::filesystem::path> installedModelFolder();

    // Loads the model. Throws SpeechRecognizerError when it is not installed or cannot be loaded.
    SpeechRecognizer();
    ~SpeechRecognizer();
    SpeechRecognizer(const SpeechRecognizer&) = delete;
    SpeechRecognizer& operator=(const SpeechRecognizer&) = delete;

    struct Outcome {
        std::vector<RecognizedWord> words; // in spoken order
        bool stopped = false;              // the stop token ended it early; `words` holds what was done by then
    };

    // Recognises a file of 16 kHz mono 32-bit float samples in the machine's byte order, without a header.
    // `onWord` (may be empty) is called on this thread for each word as soon as its utterance is decoded. The stop
    // token is looked at between chunks of a few milliseconds of work and once more at the end. Throws FileError when
    // the file cannot be read, SpeechRecognizerError when the recogniser fails.
    Outcome recognizeFile(const std::filesystem::path& samples,
                          const std::function<void(const RecognizedWord&)>& onWord, std::stop_token stop);

    // Whether a token of the recogniser is one of its markers rather than a word; exposed for tests.
    static bool isFillerToken(std::string_view token);
    // The token without its alternate-pronunciation tag: "the(2)" → "the".
    static std::string_view withoutPronunciationTag(std::string_view token);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace Platform
