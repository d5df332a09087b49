#include "Editor/Audio/WaveformSamples.h"

#include "Editor/Audio/SourceSoundLevels.h"
#include "Editor/Audio/TimelineAudioWaveformLoader.h"
#include "Editor/Foundation/BackgroundWork.h"

#include <algorithm>
#include <cmath>

namespace Editor::WaveformSamples {

namespace {
constexpr double bucketsPerSecond = 100;
constexpr int fewestBuckets = 480;
constexpr int mostBuckets = 360'000;
} // namespace

std::optional<int> bucketCount(double durationSeconds) {
    if (!std::isfinite(durationSeconds)) return std::nullopt;
    // Clamped before the conversion, so that no length can overflow the integer.
    double wanted = std::trunc(durationSeconds * bucketsPerSecond);
    return int(std::clamp(wanted, double(fewestBuckets), double(mostBuckets)));
}

std::vector<double> heights(const std::vector<double>& levels) {
    std::vector<double> result;
    result.reserve(levels.size());
    for (double level : levels) result.push_back(SourceSoundLevels::waveformHeight(level));
    return result;
}

QCoro::Task<std::vector<double>> load(std::filesystem::path file, int count) {
    if (count < 1) co_return std::vector<double>{};
    auto job = [file, count] {
        return heights(TimelineAudioWaveformLoader::readWaveform(file, count, std::nullopt, std::nullopt).samples);
    };
    std::vector<double> result = co_await BackgroundWork::run(std::move(job));
    co_return result;
}

} // namespace Editor::WaveformSamples
