#include "Editor/EditorCoordinator.h"

#include "Editor/Foundation/RawValueEnum.h"
#include "Editor/Timeline/TimelineClipList.h"
#include "Editor/Timeline/TimelineExportEditPlan.h"
#include "Editor/Timeline/TimelineZoomAnimationPreset.h"

#include <algorithm>

namespace Editor {

namespace {

// The output time at which a recording time plays: the first piece of the recording that holds it, both ends
// included; none when that time was cut away.
std::optional<double> recordingOutputTime(const TimelineExportEditPlan& plan, double time) {
    for (const auto& segment : plan.segments) {
        if (segment.source || time < segment.sourceStart || time > segment.sourceEnd) continue;
        return segment.outputStart + (time - segment.sourceStart) / std::max(segment.speed, 0.05);
    }
    return std::nullopt;
}

} // namespace

std::vector<std::string> EditorCoordinator::zoomPresetNames() {
    std::vector<std::string> names;
    for (const auto& [preset, name] : RawValues<TimelineZoomAnimationPreset>::table) names.emplace_back(name);
    return names;
}

int EditorCoordinator::generateAutoZooms(const std::string& presetName) {
    if (!recording_) throw EditorError::nothingLoaded();
    auto preset = fromRawValue<TimelineZoomAnimationPreset>(presetName);
    if (!preset) throw EditorError::unknownZoomPreset(presetName, zoomPresetNames());
    driver_->send(
        TimelineEditEvent::RegenerateAutoZoomsRequested{recording_->screenVideo, recording_->duration, *preset}, true);
    // Generated zooms belong to the recording as opened: no undo step may take them away or reach past them.
    driver_->resetHistory();
    return zoomRegionCount();
}

bool EditorCoordinator::autoZoomsOn() const { return !driver_->state().snapshot.autoZoomsOff; }

void EditorCoordinator::setAutoZoomsOn(bool on) { announceAndSend(TimelineEditEvent::SetAutoZoomsOff{!on}); }

int EditorCoordinator::autoZoomCount() const {
    const auto& snapshot = driver_->state().snapshot;
    auto shown = std::count_if(snapshot.zoomRegions.begin(), snapshot.zoomRegions.end(),
                               [](const auto& region) { return region.mode == TimelineZoomMode::automatic; });
    return static_cast<int>(shown + snapshot.hiddenAutoZooms.size());
}

int EditorCoordinator::zoomRegionCount() const {
    return static_cast<int>(driver_->state().snapshot.zoomRegions.size());
}

std::optional<AutoZoomTelemetryProblem> EditorCoordinator::autoZoomTelemetryProblem() const {
    return driver_->autoZoomTelemetryProblem();
}

std::vector<EditorCoordinator::ClipSourceRange> EditorCoordinator::clipSourceRanges() const {
    std::vector<ClipSourceRange> ranges;
    for (const auto& clip : effectiveClips())
        ranges.push_back({clip.start, clip.end, TimelineClipSpeed::normalized(clip.speed)});
    return ranges;
}

double EditorCoordinator::editedDuration() const {
    if (!recording_) return 0;
    return TimelineExportEditPlan::build(recording_->duration, driver_->state().snapshot).outputDuration;
}

void EditorCoordinator::removeSection(double from, double to) {
    if (!recording_) throw EditorError::nothingLoaded();
    double duration = recording_->duration;
    // Written so that a NaN anywhere is refused.
    if (!(0 < from && from < to && to < duration)) throw EditorError::splitRangeInvalid(from, to, duration);
    auto plan = TimelineExportEditPlan::build(duration, driver_->state().snapshot);
    auto start = recordingOutputTime(plan, from);
    auto end = recordingOutputTime(plan, to);
    if (!start || !end) throw EditorError::splitRangeInvalid(from, to, duration);
    announceAndSend(TimelineEditEvent::DeleteOutputRange{*start, *end, duration});
}

} // namespace Editor
