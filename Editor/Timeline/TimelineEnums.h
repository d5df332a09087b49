#pragma once

// The small enumerations of the timeline document. Those with text values are stored and exchanged as those
// texts (see RawValueEnum.h); `TimelineAudioRow` and `TimelineCameraMergeDirection` have none.

#include "Editor/Foundation/RawValueEnum.h"

namespace Editor {

enum class TimelineZoomMode { automatic, manual }; // "auto" is a C++ keyword; its text value stays "auto"
enum class TimelineRegionKind { zoom, trim, annotation };
enum class TimelineCameraLayout { bubble, fullScreen, hidden };
enum class TimelineMuteRow { clips, voice, music };
// Which audio row holds a clip: `voice` is the snapshot's `audioClips`, `music` its `musicClips`.
enum class TimelineAudioRow { voice, music };
// Which neighbour a camera clip absorbs when merged.
enum class TimelineCameraMergeDirection { previous, next };

template <>
struct RawValues<TimelineZoomMode> {
    static constexpr std::array<std::pair<TimelineZoomMode, const char*>, 2> table{
        {{TimelineZoomMode::automatic, "auto"}, {TimelineZoomMode::manual, "manual"}}};
};

template <>
struct RawValues<TimelineRegionKind> {
    static constexpr std::array<std::pair<TimelineRegionKind, const char*>, 3> table{
        {{TimelineRegionKind::zoom, "zoom"},
         {TimelineRegionKind::trim, "trim"},
         {TimelineRegionKind::annotation, "annotation"}}};
};

template <>
struct RawValues<TimelineCameraLayout> {
    static constexpr std::array<std::pair<TimelineCameraLayout, const char*>, 3> table{
        {{TimelineCameraLayout::bubble, "bubble"},
         {TimelineCameraLayout::fullScreen, "fullScreen"},
         {TimelineCameraLayout::hidden, "hidden"}}};
};

template <>
struct RawValues<TimelineMuteRow> {
    static constexpr std::array<std::pair<TimelineMuteRow, const char*>, 3> table{
        {{TimelineMuteRow::clips, "clips"}, {TimelineMuteRow::voice, "voice"}, {TimelineMuteRow::music, "music"}}};
};

} // namespace Editor
