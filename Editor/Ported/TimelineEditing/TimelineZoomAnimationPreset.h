#pragma once

// The animation preset a zoom region names, and the easing curves a region may choose instead of its preset's.
// Both are stored as their text values; a text that names no case fails a read.

#include "Editor/Ported/RawValueEnum.h"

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

} // namespace Editor
