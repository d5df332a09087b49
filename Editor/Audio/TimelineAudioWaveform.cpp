#include "Editor/Audio/TimelineAudioWaveform.h"

#include <algorithm>
#include <cmath>

namespace Editor {

namespace {

double unitLevel(double level) { return level > 0 ? std::min(level, 1.0) : 0.0; }

} // namespace

const TimelineAudioWaveform& TimelineAudioWaveform::none() {
    static const TimelineAudioWaveform waveform;
    return waveform;
}

TimelineAudioWaveform TimelineAudioWaveform::unread() { return {{}, false}; }

TimelineAudioWaveform TimelineAudioWaveform::available(std::vector<double> samples) {
    for (double& sample : samples) sample = unitLevel(sample);
    return {std::move(samples)};
}

TimelineWaveformAccumulator::TimelineWaveformAccumulator(int binCount) : bins_(std::max(binCount, 0), 0.0f) {}

void TimelineWaveformAccumulator::addInterleavedSamples(const float* samples, std::size_t count, int channelCount,
                                                        std::int64_t frameOffset, std::int64_t totalFrames) {
    if (bins_.empty() || channelCount < 1 || count == 0) return;
    auto frames = static_cast<std::int64_t>(count / static_cast<std::size_t>(channelCount));
    if (frames == 0) return;
    const std::int64_t total = std::max({frameOffset + frames, totalFrames, std::int64_t{1}});
    const auto binCount = static_cast<std::int64_t>(bins_.size());
    for (std::int64_t f = 0; f < frames; ++f) {
        std::int64_t position = std::min(total - 1, frameOffset + f);
        auto bin = std::min(binCount - 1, static_cast<std::int64_t>(static_cast<double>(position) / total * binCount));
        double sum = 0;
        for (int c = 0; c < channelCount; ++c) sum += std::fabs(samples[f * channelCount + c]);
        float level = static_cast<float>(unitLevel(sum / channelCount));
        bins_[bin] = std::max(bins_[bin], level);
    }
}

std::vector<double> TimelineWaveformAccumulator::samples() const {
    std::vector<double> levels;
    levels.reserve(bins_.size());
    for (float bin : bins_) levels.push_back(unitLevel(bin));
    return levels;
}

} // namespace Editor
