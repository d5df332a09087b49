#include "Editor/Timeline/TimelineZoomAnimationPreset.h"

#include <array>

namespace Editor {
namespace {

using Easing = TimelineZoomEasing;

// One row per preset, in the order of the cases.
constexpr std::array<TimelineZoomAnimationConfiguration, 5> presetTable{{
    // depth leadIn holdAfter clickMergeGap minimumGap minimumDuration minimumConfidence zoomIn zoomOut easing
    // followsCursor followMargin focusMin focusMax
    {1.75, 0.25, 1.35, 0.9, 0.2, 0.1, 0.45, 0.45, 0.35, Easing::smoothstep, false, 0.25, 0.08, 0.92},  // balanced
    {1.35, 0.18, 0.9, 0.65, 0.28, 0.16, 0.72, 0.24, 0.3, Easing::smoothstep, false, 0.3, 0.12, 0.88},  // subtle
    {1.85, 0.12, 0.82, 0.45, 0.12, 0.1, 0.35, 0.18, 0.22, Easing::easeOut, false, 0.22, 0.08, 0.92},   // snappy
    {1.95, 0.45, 1.85, 2.0, 0.18, 0.35, 0.48, 0.48, 0.62, Easing::easeInOut, false, 0.28, 0.08, 0.92}, // cinematic
    {1.8, 0.32, 1.65, 1.55, 0.16, 0.25, 0.4, 0.42, 0.5, Easing::smoothstep, true, 0.25, 0.08, 0.92},   // guided
}};

} // namespace

const TimelineZoomAnimationConfiguration& configuration(TimelineZoomAnimationPreset preset) {
    auto row = static_cast<std::size_t>(preset);
    return presetTable[row < presetTable.size() ? row : 0];
}

double value(TimelineZoomEasing easing, double progress) {
    double t = progress > 0 ? (progress < 1 ? progress : 1.0) : 0.0;
    switch (easing) {
    case TimelineZoomEasing::smoothstep:
        return t * t * (3 - 2 * t);
    case TimelineZoomEasing::easeOut:
        return 1 - (1 - t) * (1 - t) * (1 - t);
    case TimelineZoomEasing::easeInOut: {
        if (t < 0.5) return 4 * t * t * t;
        double u = 2 - 2 * t;
        return 1 - u * u * u / 2;
    }
    }
    return t;
}

std::string_view displayTitle(TimelineZoomAnimationPreset preset) {
    switch (preset) {
    case TimelineZoomAnimationPreset::balanced:
        return "Balanced";
    case TimelineZoomAnimationPreset::subtle:
        return "Subtle";
    case TimelineZoomAnimationPreset::snappy:
        return "Snappy";
    case TimelineZoomAnimationPreset::cinematic:
        return "Cinematic";
    case TimelineZoomAnimationPreset::guided:
        return "Guided";
    }
    return "Balanced";
}

} // namespace Editor
