#include "Platform/media/composition/AudioMix.h"

#include <algorithm>
#include <cmath>

namespace Platform {

void AudioMixInputParameters::add(Change change) {
    if (!std::isfinite(change.start) || !std::isfinite(change.end)) return;
    auto at = std::lower_bound(changes_.begin(), changes_.end(), change.start,
                               [](const Change& c, double start) { return c.start < start; });
    if (at != changes_.end() && at->start == change.start)
        *at = change;
    else
        changes_.insert(at, change);
}

void AudioMixInputParameters::setVolume(float volume, MediaTime at) {
    double start = at.seconds();
    add({start, start, volume, volume});
}

void AudioMixInputParameters::setVolumeRamp(float startVolume, float endVolume, MediaTimeRange range) {
    add({range.start.seconds(), range.end().seconds(), startVolume, endVolume});
}

float AudioMixInputParameters::volume(double seconds) const {
    auto after = std::upper_bound(changes_.begin(), changes_.end(), seconds,
                                  [](double t, const Change& c) { return t < c.start; });
    if (after == changes_.begin()) return 1;
    const Change& change = *(after - 1);
    if (seconds >= change.end || change.end <= change.start) return change.to;
    double fraction = (seconds - change.start) / (change.end - change.start);
    return float(change.from + (change.to - change.from) * fraction);
}

const AudioMixInputParameters* AudioMix::parameters(int trackID) const {
    for (const AudioMixInputParameters& p : inputParameters)
        if (p.trackID() == trackID) return &p;
    return nullptr;
}

} // namespace Platform
