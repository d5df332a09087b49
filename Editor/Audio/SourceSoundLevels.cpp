#include "Editor/Audio/SourceSoundLevels.h"

#include <algorithm>
#include <cmath>

namespace Editor {
namespace {

double unitClamped(double value) { return std::clamp(value, 0.0, 1.0); }

double valueAt(const std::vector<double>& series, long index) {
    return index >= 0 && std::size_t(index) < series.size() ? series[std::size_t(index)] : 0;
}

} // namespace

SourceSoundLevels::Gains::Gains(const TimelineRecordingSound& sound, bool isRecording)
    : other(sound.systemMuted ? 0 : unitClamped(sound.systemVolume)), cleaned(sound.voiceCleanup) {
    voice = isRecording ? (sound.micMuted ? 0 : unitClamped(sound.micVolume)) : other;
}

double SourceSoundLevels::level(long index, const Gains& gains) const {
    const auto& voiceSeries = gains.cleaned && cleanedVoice ? *cleanedVoice : voice;
    double mixed = gains.voice * valueAt(voiceSeries, index) + gains.other * valueAt(other, index);
    return std::min(mixed, 1.0);
}

double SourceSoundLevels::waveformHeight(double level) {
    if (!(level > 0)) return 0;
    return unitClamped((20 * std::log10(level) + 50) / 44);
}

double SourceSoundLevels::height(double fromSourceTime, double toSourceTime, const Gains& gains) const {
    const double n = double(std::max(voice.size(), other.size()));
    if (n == 0 || !(duration > 0) || std::isnan(fromSourceTime) || std::isnan(toSourceTime)) return 0;
    auto position = [&](double time) { return std::clamp(time / duration * n, 0.0, n - 0.000001); };
    double start = position(std::min(fromSourceTime, toSourceTime));
    double end = position(std::max(fromSourceTime, toSourceTime));
    auto startBucket = long(start);
    auto endBucket = long(end);
    if (startBucket != endBucket) {
        double peak = 0;
        for (long bucket = startBucket; bucket <= endBucket; ++bucket) peak = std::max(peak, level(bucket, gains));
        return waveformHeight(peak);
    }
    // A bar narrower than a bucket: between the neighbouring bucket centres.
    double centre = (start + end) / 2 - 0.5;
    auto last = long(n) - 1;
    long k = std::clamp(long(std::floor(centre)), 0L, last);
    double f = unitClamped(centre - double(k));
    double h0 = waveformHeight(level(k, gains));
    double h1 = waveformHeight(level(std::min(k + 1, last), gains));
    return (1 - f) * h0 + f * h1;
}

} // namespace Editor
