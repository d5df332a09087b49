#include "Editor/Captions/Transcriber.h"

#include "Editor/Captions/SpeechEngines.h"
#include "Editor/Captions/TranscriptionError.h"
#include "Editor/Foundation/CaptionTime.h"
#include "Editor/Foundation/EditorLog.h"
#include "Platform/files/FileWriting.h"
#include "Platform/media/decoding/AudioTrackDecoder.h"
#include "Platform/media/decoding/AudioTrackStart.h"
#include "Platform/speech/SpeechRecognizer.h"

#include <QtGlobal>

#include <cmath>
#include <string_view>

namespace Editor::Transcriber {
namespace {

constexpr int extractionRate = Platform::SpeechRecognizer::sampleRate;
// A quarter of a second per read: small enough to keep memory flat and to notice a stop quickly.
constexpr int chunkFrames = extractionRate / 4;

double startOfTrack(const std::filesystem::path& url, int trackIndex) {
    auto start = Platform::audioTrackStartSeconds(url, trackIndex);
    if (!start || !std::isfinite(*start) || *start < 0) return 0;
    return *start;
}

int audioTrackCount(const std::filesystem::path& url) {
    try {
        return Platform::AudioTrackDecoder::audioTrackCount(url);
    } catch (const std::exception& error) {
        // A file whose tracks cannot be read has no track to transcribe.
        qCWarning(editorLog, "no audio tracks to transcribe in %s: %s", url.c_str(), error.what());
        return 0;
    }
}

Platform::AudioTrackDecoder openTrack(const std::filesystem::path& url, int trackIndex, double start,
                                      const std::string& name) {
    try {
        return Platform::AudioTrackDecoder(url, trackIndex, {extractionRate, 1}, start);
    } catch (const std::exception&) {
        throw TranscriptionError::unreadable(name);
    }
}

// Streams the decoded track into the file; returns the frames written.
std::int64_t writeSamples(Platform::AudioTrackDecoder& decoder, Platform::PrivateTemporaryFile& file,
                          std::stop_token stop) {
    std::int64_t frames = 0;
    while (true) {
        if (stop.stop_requested()) throw TranscriptionCancelled();
        std::vector<float> samples = decoder.read(chunkFrames);
        if (samples.empty()) return frames;
        std::string_view bytes(reinterpret_cast<const char*>(samples.data()), samples.size() * sizeof(float));
        Platform::writeAll(file.fd(), bytes, file.path());
        frames += std::int64_t(samples.size());
    }
}

} // namespace

ExtractedAudio extract(const std::filesystem::path& url, int trackIndex, const std::string& name,
                       std::stop_token stop) {
    if (trackIndex < 0 || trackIndex >= audioTrackCount(url)) throw TranscriptionError::unreadable(name);
    double trackStart = startOfTrack(url, trackIndex);
    Platform::AudioTrackDecoder decoder = openTrack(url, trackIndex, trackStart, name);
    std::optional<Platform::PrivateTemporaryFile> file;
    try {
        file.emplace(temporaryPrefix, ".f32");
        std::int64_t frames = writeSamples(decoder, *file, stop);
        file->close();
        return {std::move(*file), double(frames) / extractionRate, trackStart};
    } catch (const TranscriptionCancelled&) {
        throw;
    } catch (const TranscriptionError&) {
        throw;
    } catch (const Platform::Error& error) {
        throw TranscriptionError::failed(name, error.message());
    } catch (const std::exception& error) {
        throw TranscriptionError::failed(name, error.what());
    }
}

std::vector<TimelineCaptionWord> shifted(const std::vector<TimelineCaptionWord>& words, double trackStart) {
    std::vector<TimelineCaptionWord> result;
    result.reserve(words.size());
    for (const auto& word : words) {
        double start = word.start + trackStart;
        double end = std::max(word.end + trackStart, start);
        result.push_back(
            {CaptionTime::roundedToMilliseconds(start), CaptionTime::roundedToMilliseconds(end), word.text});
    }
    return result;
}

const SpeechEngine& environmentEngine() {
    static const ModernEngine modern;
    static const LegacyEngine legacy;
    if (qEnvironmentVariableIsSet(legacySpeechVariable)) return legacy;
    return modern;
}

TranscriptionResult transcribe(const std::filesystem::path& url, int trackIndex, const std::string& name,
                               const TranscriptionProgress& progress, std::stop_token stop,
                               const SpeechEngine* engine) {
    ExtractedAudio audio = extract(url, trackIndex, name, stop);
    if (progress) progress(0.05);
    const SpeechEngine& chosen = engine ? *engine : environmentEngine();
    TranscriptionResult result = chosen.transcribe(audio.file.path(), audio.duration, name, progress, stop);
    if (progress) progress(1.0);
    return {std::move(result.language), shifted(result.words, audio.trackStart)};
}

} // namespace Editor::Transcriber
