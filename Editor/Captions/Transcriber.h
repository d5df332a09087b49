#pragma once

// Turns the sound of one audio track of a media file into timed words, on this computer only.
//
// The track is decoded to a temporary file of 16 kHz mono float samples, which a speech engine turns into words
// timed from the file's start; the transcriber moves them onto the media file's own time line by adding the
// track's start, and rounds them to whole milliseconds. A stretch of the track without sound (a gap between
// packets, a damaged packet) is decoded as silence of the same length, so later words keep their times.
//
// The temporary file holds the user's sound: it sits in a private folder of its own in the temporary folder
// ("pallimor-captions-…", mode 0700), is created exclusively with mode 0600, and is removed with its folder on
// every way out, a failure and a stop included.
//
// Every call blocks for the whole transcription: call it on a worker thread. It holds no state between calls.

#include "Editor/Captions/SpeechEngine.h"
#include "Platform/files/PrivateTemporaryFile.h"

#include <filesystem>
#include <stop_token>
#include <string>

namespace Editor::Transcriber {

// The environment variable whose presence, with any value, picks the legacy engine.
inline constexpr const char* legacySpeechVariable = "PALLIMOR_LEGACY_SPEECH";
// Begins the names of the temporary folder and file.
inline constexpr const char* temporaryPrefix = "pallimor-captions-";

// The words of audio track `trackIndex` (counted from 0 among the file's audio tracks) of `url`, in seconds of the
// media file. `name` is what errors call it. Progress goes from 0.05 after the extraction to 1.0 at the end, with
// whatever the engine reports in between. `engine` is the engine to use, or null for the one the environment
// picks. Throws TranscriptionError, or TranscriptionCancelled once `stop` is requested.
TranscriptionResult transcribe(const std::filesystem::path& url, int trackIndex, const std::string& name,
                               const TranscriptionProgress& progress, std::stop_token stop,
                               const SpeechEngine* engine = nullptr);

// The sound of one track in a temporary file, removed when the value dies.
struct ExtractedAudio {
    Platform::PrivateTemporaryFile file;
    double duration = 0;   // seconds written: frames / 16,000
    double trackStart = 0; // where the track begins on the media file's time line; never negative
};

// The extraction step on its own. Throws TranscriptionError or TranscriptionCancelled; the temporary file is
// gone by then.
ExtractedAudio extract(const std::filesystem::path& url, int trackIndex, const std::string& name, std::stop_token stop);

// Moves engine words onto the media file's time line: start + trackStart, an end below the new start raised to
// it, both rounded to whole milliseconds.
std::vector<TimelineCaptionWord> shifted(const std::vector<TimelineCaptionWord>& words, double trackStart);

// The engine the environment picks: the legacy one when `PALLIMOR_LEGACY_SPEECH` is set, else the modern one.
const SpeechEngine& environmentEngine();

} // namespace Editor::Transcriber
