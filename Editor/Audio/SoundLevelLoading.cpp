#include "Editor/Audio/SoundLevelLoading.h"

#include "Editor/Audio/SoundLevelCache.h"
#include "Editor/Audio/TimelineAudioWaveformLoader.h"
#include "Editor/Audio/WaveformSamples.h"
#include "Editor/Foundation/BackgroundWork.h"
#include "Editor/Foundation/EditorLog.h"
#include "Editor/Media/AddClipError.h"
#include "Editor/Media/AddedSourceImporter.h"
#include "Editor/Media/AudioSourceImporter.h"
#include "Editor/Project/ProjectSourceFiles.h"
#include "Editor/Project/RecordingAudioTracks.h"

#include <cmath>
#include <mutex>
#include <system_error>
#include <utility>

namespace Editor::SoundLevelLoading {

namespace fs = std::filesystem;

namespace {

std::mutex gateLock;
std::function<void()> readGate; // guarded by gateLock

void passGate() {
    std::function<void()> gate;
    {
        std::lock_guard lock(gateLock);
        gate = readGate;
    }
    if (gate) gate();
}

std::optional<double> measured(const Source& source) {
    if (source.duration) return source.duration;
    try {
        if (source.kind == Source::Kind::audioSource)
            return AudioSourceImporter::audioDuration(source.file, source.displayName);
        return AddedSourceImporter::playableDuration(source.file, source.displayName);
    } catch (const AddClipError& error) {
        qCWarning(editorLog, "no duration for %s: %s", source.file.c_str(), error.what());
        return std::nullopt;
    }
}

TimelineAudioWaveform levels(const fs::path& file, const std::optional<std::vector<int>>& tracks, int count,
                             double duration, const std::stop_token& stop) {
    // No track to read: the file is not even opened.
    if (tracks && tracks->empty()) return TimelineAudioWaveform::none();
    return TimelineAudioWaveformLoader::readWaveform(file, count, tracks, duration, stop);
}

struct SortedTracks {
    std::vector<int> voice;
    std::vector<int> other;
};

SortedTracks sortedTracks(const Source& source) {
    SortedTracks sorted;
    auto tracks = RecordingAudioTracks::audioTracks(source.file);
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        bool voice =
            source.kind == Source::Kind::recording ? RecordingAudioTracks::channelCount(tracks[i]) == 1 : i == 0;
        (voice ? sorted.voice : sorted.other).push_back(int(i));
    }
    return sorted;
}

// A source's levels, and whether all its sound was read.
struct Measured {
    SourceSoundLevels levels;
    bool whole = true;
};

std::optional<Measured> measure(const Source& source, const std::stop_token& stop) {
    std::optional<double> duration = measured(source);
    if (!duration) return std::nullopt;
    std::optional<int> count = WaveformSamples::bucketCount(*duration);
    if (!count) return std::nullopt;
    Measured result;
    result.levels.duration = *duration;
    auto take = [&result](std::vector<double>& into, TimelineAudioWaveform waveform) {
        into = std::move(waveform.samples);
        result.whole = result.whole && waveform.whole;
    };
    if (source.kind == Source::Kind::audioSource) {
        take(result.levels.voice, levels(source.file, std::nullopt, *count, *duration, stop));
    } else {
        SortedTracks tracks = sortedTracks(source);
        take(result.levels.voice, levels(source.file, tracks.voice, *count, *duration, stop));
        take(result.levels.other, levels(source.file, tracks.other, *count, *duration, stop));
    }
    // A reading stopped part of the way has lists that look like silence.
    if (stop.stop_requested()) return std::nullopt;
    return result;
}

std::optional<SourceSoundLevels> readThroughCache(const Source& source, const std::stop_token& stop) {
    passGate();
    if (stop.stop_requested()) return std::nullopt;
    const SoundLevelCache cache(SoundLevelCache::standardFolder());
    const SoundLevelCache::Reading reading{source.file, int(source.kind), source.duration};
    if (auto kept = cache.read(reading)) return kept;
    std::optional<Measured> fresh = measure(source, stop);
    if (!fresh) return std::nullopt;
    // Sound read only in part, or a track not read at all, is shown, but read again next time: what kept it from being
    // read may pass.
    if (fresh->whole && !fresh->levels.isEmpty()) cache.write(reading, fresh->levels);
    return std::move(fresh->levels);
}

} // namespace

std::optional<Source> resolve(const fs::path& screenVideo, double recordingDuration,
                              const std::vector<TimelineSource>& sources,
                              const std::vector<TimelineAudioSource>& audioSources, const std::string& key) {
    if (key == ProjectSourceFiles::primaryKey)
        return Source{screenVideo, Source::Kind::recording, recordingDuration, ""};
    for (const TimelineSource& source : sources) {
        if (source.id != key) continue;
        auto file = ProjectSourceFiles::videoFile(screenVideo, source);
        if (!file) return std::nullopt;
        auto kind = source.kind == TimelineSource::Kind::recording ? Source::Kind::recording : Source::Kind::plainFile;
        return Source{*file, kind, std::nullopt, source.displayName};
    }
    for (const TimelineAudioSource& source : audioSources) {
        if (source.id != key) continue;
        auto file = ProjectSourceFiles::audioFile(screenVideo, source);
        if (!file) return std::nullopt;
        return Source{*file, Source::Kind::audioSource, std::nullopt, source.displayName};
    }
    return std::nullopt;
}

std::optional<SourceSoundLevels> read(const Source& source, std::stop_token stop) {
    std::optional<Measured> fresh = measure(source, stop);
    if (!fresh) return std::nullopt;
    return std::move(fresh->levels);
}

std::optional<std::vector<double>> readCleanedVoice(const fs::path& screenVideo, const std::string& key,
                                                    const SourceSoundLevels& matching, std::stop_token stop) {
    if (matching.voice.empty() || !std::isfinite(matching.duration)) return std::nullopt;
    auto file = ProjectSourceFiles::cleanedVoice(screenVideo, key);
    std::error_code error;
    if (!file || !fs::exists(*file, error)) return std::nullopt;
    auto cleaned = levels(*file, std::nullopt, int(matching.voice.size()), matching.duration, stop).samples;
    if (cleaned.empty() || stop.stop_requested()) return std::nullopt;
    return cleaned;
}

QCoro::Task<std::optional<SourceSoundLevels>> load(Source source, std::stop_token stop) {
    auto job = [source, stop] { return readThroughCache(source, stop); };
    std::optional<SourceSoundLevels> result = co_await BackgroundWork::run(std::move(job));
    co_return result;
}

QCoro::Task<std::optional<std::vector<double>>> loadCleanedVoice(fs::path screenVideo, std::string key,
                                                                 SourceSoundLevels matching, std::stop_token stop) {
    auto job = [screenVideo, key, matching, stop]() -> std::optional<std::vector<double>> {
        if (stop.stop_requested()) return std::nullopt;
        return readCleanedVoice(screenVideo, key, matching, stop);
    };
    std::optional<std::vector<double>> result = co_await BackgroundWork::run(std::move(job));
    co_return result;
}

void setReadGate(std::function<void()> gate) {
    std::lock_guard lock(gateLock);
    readGate = std::move(gate);
}

} // namespace Editor::SoundLevelLoading
