#pragma once

// What the transcriber asks of a speech engine: turn a file of 16 kHz mono 32-bit float samples into words timed
// from the start of that file. The system's engines (SpeechEngines.h) run the on-device recogniser; tests hand the
// transcriber and the caption queue engines of their own.
//
// The rules every engine's words follow live here too: how a recognised piece becomes a word, and the progress
// an engine that reports it gives after each word.

#include "Editor/Timeline/TimelineCaptions.h"

#include <QLocale>

#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace Editor {

// A fraction from 0 to 1; called from the transcribing thread, so it must be safe from any thread.
using TranscriptionProgress = std::function<void(double)>;

struct TranscriptionResult {
    std::string language; // BCP 47, such as "en-US"
    std::vector<TimelineCaptionWord> words;

    bool operator==(const TranscriptionResult&) const = default;
};

class SpeechEngine {
public:
    virtual ~SpeechEngine() = default;

    // Words of the sound in `audio` (16 kHz mono float samples, `duration` seconds long), timed in seconds from its
    // first sample and rounded to whole milliseconds. `name` is what the errors call the sound. Blocks for about
    // as long as a fraction of the sound: call it on a worker thread. Throws TranscriptionError, or
    // TranscriptionCancelled once `stop` is requested.
    virtual TranscriptionResult transcribe(const std::filesystem::path& audio, double duration, const std::string& name,
                                           const TranscriptionProgress& progress, std::stop_token stop) const = 0;

    // A recognised piece as a word: the text trimmed of white space, a negative time taken as 0, an end before its
    // start raised to it, both rounded to whole milliseconds. Nothing for an empty text or a time that is not
    // finite.
    static std::optional<TimelineCaptionWord> shapeWord(const std::string& text, double start, double end);

    // The progress an engine reports once a word ending at `wordEnd` is known: 0.05 for the extraction, then the
    // share of the sound heard, never past 0.99 until the transcriber reports 1. Nothing when the duration is not
    // above 0.
    static std::optional<double> progressAfterWord(double wordEnd, double duration);

    // How the user's language is named in errors: the locale's own name for its language and region, such as
    // "English (United States)", or its BCP 47 identifier when it has no name.
    static std::string languageDisplayName(const QLocale& locale);

protected:
    SpeechEngine() = default;
    SpeechEngine(const SpeechEngine&) = default;
    SpeechEngine& operator=(const SpeechEngine&) = default;
};

} // namespace Editor
