#include "Editor/Audio/TimelineAudioWaveformLoader.h"

#include "Editor/Foundation/EditorLog.h"
#include "Platform/media/composition/Asset.h"
#include "Platform/media/decoding/AudioTrackDecoder.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace Editor::TimelineAudioWaveformLoader {

namespace {

constexpr int sampleRate = 48000;
constexpr int chunkFrames = 4800;

std::vector<int> chosenTracks(int trackCount, const std::optional<std::vector<int>>& trackIndices) {
    std::vector<int> chosen;
    if (!trackIndices) {
        for (int i = 0; i < trackCount; ++i) chosen.push_back(i);
        return chosen;
    }
    for (int index : *trackIndices)
        if (index >= 0 && index < trackCount) chosen.push_back(index);
    return chosen;
}

std::int64_t totalFrames(const std::filesystem::path& file, std::optional<double> duration) {
    double seconds = duration ? *duration : Platform::Asset::open(file)->duration().seconds();
    if (!std::isfinite(seconds) || seconds <= 0) return 0;
    // Beyond a day of sound the bars carry no meaning any more; the cap keeps the conversion in range.
    return std::max<std::int64_t>(1, static_cast<std::int64_t>(std::min(seconds, 86400.0 * 365) * sampleRate));
}

// The next chunk of every decoder summed into one channel; empty once all have ended. Every decoder starts at the
// file's time zero, so chunk n of each covers the same stretch.
std::vector<float> nextMixedChunk(std::vector<Platform::AudioTrackDecoder>& decoders) {
    std::vector<float> mixed;
    for (auto& decoder : decoders) {
        std::vector<float> samples = decoder.read(chunkFrames);
        if (samples.size() > mixed.size()) mixed.resize(samples.size(), 0.0f);
        for (size_t i = 0; i < samples.size(); ++i) mixed[i] += samples[i];
    }
    return mixed;
}

TimelineAudioWaveform readOrThrow(const std::filesystem::path& file, int targetCount,
                                  const std::optional<std::vector<int>>& trackIndices, std::optional<double> duration,
                                  const std::stop_token& stop) {
    std::vector<int> chosen = chosenTracks(Platform::AudioTrackDecoder::audioTrackCount(file), trackIndices);
    if (chosen.empty()) return TimelineAudioWaveform::none();
    std::int64_t total = totalFrames(file, duration);
    std::vector<Platform::AudioTrackDecoder> decoders;
    for (int index : chosen)
        decoders.emplace_back(file, index, Platform::AudioTrackDecoder::OutputFormat{sampleRate, 1});
    TimelineWaveformAccumulator accumulator(targetCount);
    std::int64_t cursor = 0;
    for (std::vector<float> chunk = nextMixedChunk(decoders); !chunk.empty(); chunk = nextMixedChunk(decoders)) {
        if (stop.stop_requested()) return TimelineAudioWaveform::none();
        accumulator.addInterleavedSamples(chunk.data(), chunk.size(), 1, cursor, total);
        cursor += static_cast<std::int64_t>(chunk.size());
    }
    TimelineAudioWaveform waveform = TimelineAudioWaveform::available(accumulator.samples());
    waveform.whole =
        std::none_of(decoders.begin(), decoders.end(), [](const auto& decoder) { return decoder.fault(); });
    return waveform;
}

} // namespace

TimelineAudioWaveform readWaveform(const std::filesystem::path& file, int targetCount,
                                   const std::optional<std::vector<int>>& trackIndices, std::optional<double> duration,
                                   std::stop_token stop) {
    if (targetCount < 1) return TimelineAudioWaveform::none();
    try {
        return readOrThrow(file, targetCount, trackIndices, duration, stop);
    } catch (const std::exception& error) {
        qCWarning(editorLog, "no waveform for %s: %s", file.c_str(), error.what());
        return TimelineAudioWaveform::unread();
    }
}

} // namespace Editor::TimelineAudioWaveformLoader
