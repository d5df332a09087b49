#pragma once

// The flat values the editor's timeline, inspector and export views draw, and the pure functions that derive them
// from a timeline snapshot: one per video clip, voice or music clip and zoom region, the selected zoom's
// inspector values, and the export quality choice. Times are seconds. Values compare field by field with exact
// numbers (so a NaN field makes two values unequal). Everything here is pure and safe from any thread.

#include "Editor/Foundation/RawValueEnum.h"
#include "Editor/Timeline/TimelineClip.h"
#include "Editor/Timeline/TimelineEditSnapshot.h"
#include "Editor/Timeline/TimelineEnums.h"

#include <QUuid>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Editor {

struct TimelineExportEditPlan;

struct EditorClip {
    int index = 0; // its place among the clips, from 0; `clipID` names it
    QUuid clipID;
    double start = 0;
    double end = 0;
    double speed = 1.0; // snapped to a step
    std::optional<std::string> sourceID;
    double sourceStart = 0;
    std::optional<std::string> sourceName;
    bool isRecording = true;
    TimelineRecordingSound sound = TimelineRecordingSound::defaultSound;
    bool hasCamera = false;
    TimelineCameraLayout cameraLayout = TimelineCameraLayout::bubble;

    double duration() const; // 0 when negative or not a number
    bool cameraHidden() const { return cameraLayout == TimelineCameraLayout::hidden; }

    bool operator==(const EditorClip&) const = default;
};

struct EditorAudioClip {
    QUuid id;
    std::string sourceID;
    std::string name;
    bool isVoiceover = false;
    double start = 0;
    double end = 0;
    double sourceStart = 0;
    double speed = 1;
    double volume = 1;
    bool muted = false;
    bool isMusic = false;
    bool voiceCleanup = false;

    double duration() const;

    bool operator==(const EditorAudioClip&) const = default;
};

struct EditorZoomPill {
    QUuid id;
    double start = 0;
    double end = 0;
    bool isAuto = false;

    double duration() const;

    bool operator==(const EditorZoomPill&) const = default;
};

struct EditorZoomInspector {
    QUuid id;
    double amount = 0;
    double softness = 0; // 0…1
    bool isSmoothEasing = false;
    bool followsCursor = false;
    bool isAuto = false;

    bool operator==(const EditorZoomInspector&) const = default;
};

enum class EditorExportQuality { source, p1080, p720 };

template <>
struct RawValues<EditorExportQuality> {
    static constexpr std::array<std::pair<EditorExportQuality, const char*>, 3> table{
        {{EditorExportQuality::source, "source"},
         {EditorExportQuality::p1080, "p1080"},
         {EditorExportQuality::p720, "p720"}}};
};

// "Source", "1080p", "720p".
std::string_view title(EditorExportQuality quality);
// The quality a share uploads at: 720p stays, everything else is 1080p.
EditorExportQuality forShare(EditorExportQuality quality);

namespace EditorTimelineData {

// One value per placed clip; none while `duration` (the recording's) is not above 0. `hasCamera` answers for a
// clip's source id (absent for the recording).
std::vector<EditorClip> clips(const TimelineEditSnapshot& snapshot, double duration,
                              const std::function<bool(const std::optional<std::string>&)>& hasCamera);
std::vector<EditorAudioClip> audioClips(const TimelineEditSnapshot& snapshot);
std::vector<EditorAudioClip> musicClips(const TimelineEditSnapshot& snapshot);
// A pill from the first to the last output span of each zoom region that still plays in `plan`, the snapshot's
// plan: the editor hands in the one it keeps for the snapshot, since a crafted project's plan is slow to build.
std::vector<EditorZoomPill> zoomPills(const TimelineEditSnapshot& snapshot, const TimelineExportEditPlan& plan);
EditorZoomInspector zoomInspector(const TimelineZoomRegion& region);

} // namespace EditorTimelineData

} // namespace Editor
