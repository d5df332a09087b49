#pragma once

// The animation preset a zoom region names, and the easing curves a region may choose instead of its preset's.
// Both are stored as their text values; a text that names no case fails a read.
//
// A preset fixes how zooms are generated from the recorded clicks (fields depth … minimumConfidence) and how a
// zoom animates on screen (the rest). The table is constant; everything here is pure and safe from any thread.

#include "Editor/Foundation/RawValueEnum.h"

namespace Editor {

enum class TimelineZoomAnimationPreset { balanced, subtle, snappy, cinematic, guided };
enum class TimelineZoomEasing { smoothstep, easeOut, easeInOut };

template <>
struct RawValues<TimelineZoomAnimationPreset> {
    static constexpr std::array<std::pair<TimelineZoomAnimationPreset, const char*>, 5> table{
        {{TimelineZoomAnimationPreset::balanced, "balanced"},
         {TimelineZoomAnimationPreset::subtle, "subtle"},
         {TimelineZoomAnimationPreset::snappy, "snappy"},
         {TimelineZoomAnimationPreset::cinematic, "cinematic"},
         {TimelineZoomAnimationPreset::guided, "guided"}}};
};

template <>
struct RawValues<TimelineZoomEasing> {
    static constexpr std::array<std::pair<TimelineZoomEasing, const char*>, 3> table{
        {{TimelineZoomEasing::smoothstep, "smoothstep"},
         {TimelineZoomEasing::easeOut, "easeOut"},
         {TimelineZoomEasing::easeInOut, "easeInOut"}}};
};

// "Balanced", "Subtle", "Snappy", "Cinematic", "Guided".
std::string_view displayTitle(TimelineZoomAnimationPreset preset);

// Times are seconds; focus values are fractions of the frame (0 at the left or top edge, 1 at the right or
// bottom edge).
struct TimelineZoomAnimationConfiguration {
    double depth = 1;             // magnification of generated zooms (a region's own depth is what shows)
    double leadIn = 0;            // a generated zoom starts this long before its first click
    double holdAfter = 0;         // a generated zoom lasts this long after its moment ends
    double clickMergeGap = 0;     // clicks at most this far apart form one moment
    double minimumGap = 0;        // least gap between two generated zooms
    double minimumDuration = 0;   // shortest generated zoom
    double minimumConfidence = 0; // least confidence of a moment that becomes a zoom
    double zoomInDuration = 0;    // the ease into the zoom, before the 40 % cap
    double zoomOutDuration = 0;   // the ease out of the zoom, before the 40 % cap
    TimelineZoomEasing easing = TimelineZoomEasing::smoothstep;
    bool followsCursor = false;
    // While following, the focus stays put as long as the pointer keeps at least this fraction of the visible
    // window away from the window's edges (per axis).
    double followMargin = 0;
    double focusMin = 0; // least focus coordinate, both axes
    double focusMax = 1; // greatest focus coordinate, both axes

    bool operator==(const TimelineZoomAnimationConfiguration&) const = default;
};

// The preset's row of the fixed table.
const TimelineZoomAnimationConfiguration& configuration(TimelineZoomAnimationPreset preset);

// The eased value of a progress, which is first held within [0, 1] (NaN counts as 0): 0 at 0, 1 at 1.
double value(TimelineZoomEasing easing, double progress);

} // namespace Editor
