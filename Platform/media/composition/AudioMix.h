#pragma once

// The levels of a composition's audio tracks over time: per track, volume steps and linear ramps. A track without
// parameters, and any track before its first change, plays at 1. A step holds from its time until the next change;
// a ramp goes linearly from its first to its second level over its range and its last level holds after it. A
// change set at the same time as an earlier one replaces it.
//
// Plain values, safe to read from any thread once built.

#include "Platform/foundation/MediaTime.h"
#include "Platform/media/composition/MediaTimeRange.h"

#include <vector>

namespace Platform {

class AudioMixInputParameters {
public:
    explicit AudioMixInputParameters(int trackID) : trackID_(trackID) {}

    int trackID() const { return trackID_; }
    void setVolume(float volume, MediaTime at);
    void setVolumeRamp(float startVolume, float endVolume, MediaTimeRange range);
    // The level at a time in seconds on the composition's time line.
    float volume(double seconds) const;

    // One step (`start` equal to `end`) or ramp, in seconds of the composition's time line.
    struct Change {
        double start = 0;
        double end = 0; // equal to start for a step
        float from = 1;
        float to = 1;

        bool operator==(const Change&) const = default;
    };
    // In time order, as set (a change set at the time of an earlier one has replaced it).
    const std::vector<Change>& changes() const { return changes_; }

private:
    void add(Change change);

    int trackID_;
    std::vector<Change> changes_; // by start
};

struct AudioMix {
    std::vector<AudioMixInputParameters> inputParameters;

    // The parameters of a track; none when it has none.
    const AudioMixInputParameters* parameters(int trackID) const;
};

} // namespace Platform
