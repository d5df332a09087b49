#include "Editor/Coordinator/EditorZooms.h"

#include "Editor/Coordinator/EditorError.h"
#include "Editor/Coordinator/EditorTimeline.h"
#include "Editor/Foundation/RawValueEnum.h"
#include "Editor/Timeline/TimelineZoomAnimationPreset.h"
#include "Editor/TimelineEdits/TimelineEditDriver.h"
#include "Editor/TimelinePlan/TimelineExportEditPlan.h"

#include <algorithm>
#include <set>

namespace Editor {

namespace {

// The selected zoom region: the first region of the selected id while a zoom is selected.
std::optional<TimelineZoomRegion> selectedZoomRegion(const TimelineEditState& state) {
    if (state.selectedKind != TimelineRegionKind::zoom || !state.selectedID) return std::nullopt;
    for (const TimelineZoomRegion& region : state.snapshot.zoomRegions)
        if (region.id == *state.selectedID) return region;
    return std::nullopt;
}

} // namespace

EditorZooms::EditorZooms(EditorTimeline& timeline) : timeline_(timeline) {}

std::vector<std::string> EditorZooms::zoomPresetNames() {
    std::vector<std::string> names;
    for (const auto& [preset, name] : RawValues<TimelineZoomAnimationPreset>::table) names.emplace_back(name);
    return names;
}

int EditorZooms::generateAutoZooms(const std::string& presetName) { return generateAutoZooms(presetName, nullptr); }

int EditorZooms::generateAutoZooms(const std::string& presetName, const AutoZoomTelemetry& telemetry) {
    return generateAutoZooms(presetName, &telemetry);
}

int EditorZooms::generateAutoZooms(const std::string& presetName, const AutoZoomTelemetry* telemetry) {
    if (!timeline_.recording()) throw EditorError::nothingLoaded();
    auto preset = fromRawValue<TimelineZoomAnimationPreset>(presetName);
    if (!preset) throw EditorError::unknownZoomPreset(presetName, zoomPresetNames());
    const TimelineEditEvent request = TimelineEditEvent::RegenerateAutoZoomsRequested{
        timeline_.recording()->screenVideo, timeline_.recording()->duration, *preset};
    if (telemetry) {
        timeline_.driver().send(request, true, *telemetry);
        if (!telemetry->problem) timeline_.keepCursorTelemetry(telemetry->file, telemetry->payload);
    } else {
        timeline_.driver().send(request, true);
    }
    // Generated zooms belong to the recording as opened: no undo step may take them away or reach past them.
    timeline_.driver().resetHistory();
    return zoomRegionCount();
}

bool EditorZooms::autoZoomsOn() const { return !timeline_.driver().state().snapshot.autoZoomsOff; }

void EditorZooms::setAutoZoomsOn(bool on) { timeline_.announceAndSend(TimelineEditEvent::SetAutoZoomsOff{!on}); }

int EditorZooms::autoZoomCount() const {
    const auto& snapshot = timeline_.driver().state().snapshot;
    auto shown = std::count_if(snapshot.zoomRegions.begin(), snapshot.zoomRegions.end(),
                               [](const auto& region) { return region.mode == TimelineZoomMode::automatic; });
    return static_cast<int>(shown + snapshot.hiddenAutoZooms.size());
}

int EditorZooms::zoomRegionCount() const {
    return static_cast<int>(timeline_.driver().state().snapshot.zoomRegions.size());
}

std::optional<AutoZoomTelemetryProblem> EditorZooms::autoZoomTelemetryProblem() const {
    return timeline_.driver().autoZoomTelemetryProblem();
}

std::vector<EditorZoomPill> EditorZooms::zoomPills() const {
    auto plan = timeline_.sharedPlan();
    const TimelineEditSnapshot& snapshot = timeline_.snapshot();
    if (!pills_ || pills_->plan != plan || !(pills_->zoomRegions == snapshot.zoomRegions))
        pills_ = FoundPills{plan, snapshot.zoomRegions, EditorTimelineData::zoomPills(snapshot, *plan)};
    return pills_->pills;
}

std::optional<EditorZoomInspector> EditorZooms::selectedZoom() const {
    auto region = selectedZoomRegion(timeline_.driver().state());
    if (!region) return std::nullopt;
    return EditorTimelineData::zoomInspector(*region);
}

void EditorZooms::selectZoom(const QUuid& id) {
    timeline_.announce();
    timeline_.driver().select(TimelineRegionKind::zoom, id);
}

void EditorZooms::clearZoomSelection() {
    timeline_.announce();
    timeline_.driver().clearSelection();
}

void EditorZooms::setSelectedZoomAmount(double amount) {
    if (auto region = selectedZoomRegion(timeline_.driver().state()))
        timeline_.announceAndSend(TimelineEditEvent::UpdateZoomDepth{region->id, amount});
}

void EditorZooms::setSelectedZoomSoftness(double softness) {
    if (auto region = selectedZoomRegion(timeline_.driver().state()))
        timeline_.announceAndSend(TimelineEditEvent::UpdateZoomSoftness{region->id, softness});
}

void EditorZooms::setSelectedZoomEasing(bool smooth) {
    if (auto region = selectedZoomRegion(timeline_.driver().state()))
        timeline_.announceAndSend(TimelineEditEvent::UpdateZoomEasing{
            region->id, smooth ? TimelineZoomEasing::smoothstep : TimelineZoomEasing::easeOut});
}

void EditorZooms::setSelectedZoomFollowsCursor(bool follows) {
    if (auto region = selectedZoomRegion(timeline_.driver().state()))
        timeline_.announceAndSend(TimelineEditEvent::UpdateZoomFollowsCursor{region->id, follows});
}

void EditorZooms::softenSelectedZoom() {
    auto region = selectedZoomRegion(timeline_.driver().state());
    if (!region) return;
    // The inspector's softness is the stored one or the preset's default.
    double softness = std::min(EditorTimelineData::zoomInspector(*region).softness + 0.2, 1.0);
    timeline_.announceAndSend(TimelineEditEvent::UpdateZoomSoftness{region->id, softness});
}

void EditorZooms::setSelectedZoomSpan(double startOutputTime, double endOutputTime) {
    auto region = selectedZoomRegion(timeline_.driver().state());
    if (!region || !(timeline_.recordingDuration() > 0)) return;
    auto pieces = timeline_.currentPlan().pieces(region->source);
    double earlier = endOutputTime < startOutputTime ? endOutputTime : startOutputTime;
    double later = endOutputTime < startOutputTime ? startOutputTime : endOutputTime;
    double start = EditorTimeMapping::zoomEdgeSourceTime(pieces, earlier);
    double end = EditorTimeMapping::zoomEdgeSourceTime(pieces, later);
    timeline_.announceAndSend(
        TimelineEditEvent::UpdateZoomSpan{region->id, start, end, timeline_.sourceLimit(region->source)});
}

CoordinatorValues::EditOutcome EditorZooms::setZoomSpan(const QUuid& id, double startOutputTime, double endOutputTime) {
    selectZoom(id);
    setSelectedZoomSpan(startOutputTime, endOutputTime);
    return {true, std::nullopt, TimelineSelectedItem::zoom(id)};
}

void EditorZooms::removeSelectedZoom() {
    if (!selectedZoomRegion(timeline_.driver().state())) return;
    timeline_.announceAndSend(TimelineEditEvent::DeleteSelection{std::nullopt});
}

std::optional<QUuid> EditorZooms::addManualZoom(double outputTime) {
    const double duration = timeline_.recordingDuration();
    if (!(duration > 0)) return std::nullopt;
    std::set<QUuid> known;
    for (const TimelineZoomRegion& region : timeline_.driver().state().snapshot.zoomRegions) known.insert(region.id);
    EditorTimeMapping::SourcePosition position = timeline_.sourcePosition(outputTime);
    if (!position.source) {
        timeline_.announceAndSend(TimelineEditEvent::Add{TimelineRegionKind::zoom, position.time, duration});
    } else {
        TimelineZoomRegion region;
        region.id = QUuid::createUuid();
        region.span = EditorTimeMapping::addedSourceZoomSpan(timeline_.sourceLimit(position.source), position.time);
        region.depth = 1.75;
        region.focusX = 0.5;
        region.focusY = 0.5;
        region.mode = TimelineZoomMode::manual;
        region.animationPreset = TimelineZoomAnimationPreset::balanced;
        region.source = position.source;
        timeline_.announceAndSend(TimelineEditEvent::AddZoomRegion{region});
    }
    for (const TimelineZoomRegion& region : timeline_.driver().state().snapshot.zoomRegions)
        if (!known.count(region.id)) return region.id;
    return std::nullopt;
}

} // namespace Editor
