#pragma once

// Timing of the layers an export draws over its frames: where the pointer and the canvas zoom are sampled, how a
// sampled animation is read back at any output time, and how an annotation fades in and out over its span.

#include <cstddef>
#include <vector>

namespace Editor::ExportOverlayKeyframes {

// The most keyframes one animation gets, whatever the export's length: beyond 300 s they grow coarser.
inline constexpr int maxKeyframeCount = 9000;

// 30 keyframes per second of output, plus one, at least 2 and at most 9000.
int keyframeCount(double outputDuration);
// The output time keyframe `index` of `count` stands for, over a duration of max(outputDuration, 0.001).
double keyframeTime(int index, int count, double outputDuration);

// Values at increasing key times (fractions 0 … 1 of a duration), read linearly between keys and held before the
// first and after the last. `Value` supports `a + (b − a) × t` through `lerp(a, b, t)`.
template <typename Value>
struct KeyframeTrack {
    std::vector<double> keyTimes;
    std::vector<Value> values;

    template <typename Lerp>
    Value valueAt(double fraction, Lerp lerp) const {
        if (values.empty()) return Value{};
        if (!(fraction > keyTimes.front())) return values.front();
        if (fraction >= keyTimes.back()) return values.back();
        std::size_t upper = 1;
        while (keyTimes[upper] < fraction) ++upper;
        double span = keyTimes[upper] - keyTimes[upper - 1];
        double t = span > 0 ? (fraction - keyTimes[upper - 1]) / span : 1;
        return lerp(values[upper - 1], values[upper], t);
    }
};

// An annotation's opacity at `time`: 0 outside [start, start + max(end − start, 0.05)], fading in over the first
// 8 % of that span and out over the last 8 %.
double annotationOpacity(double time, double start, double end);

} // namespace Editor::ExportOverlayKeyframes
