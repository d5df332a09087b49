#include "Editor/EditorCoordinator.h"

#include "Editor/Timeline/TimelineExportEditPlan.h"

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

std::vector<EditorZoomPill> EditorCoordinator::zoomPills() const {
    return EditorTimelineData::zoomPills(driver_->state().snapshot, recordingDuration());
}

std::optional<EditorZoomInspector> EditorCoordinator::selectedZoom() const {
    auto region = selectedZoomRegion(driver_->state());
    if (!region) return std::nullopt;
    return EditorTimelineData::zoomInspector(*region);
}

void EditorCoordinator::selectZoom(const QUuid& id) {
    emit objectWillChange();
    driver_->select(TimelineRegionKind::zoom, id);
}

void EditorCoordinator::clearZoomSelection() {
    emit objectWillChange();
    driver_->clearSelection();
}

void EditorCoordinator::setSelectedZoomAmount(double amount) {
    if (auto region = selectedZoomRegion(driver_->state()))
        announceAndSend(TimelineEditEvent::UpdateZoomDepth{region->id, amount});
}

void EditorCoordinator::setSelectedZoomSoftness(double softness) {
    if (auto region = selectedZoomRegion(driver_->state()))
        announceAndSend(TimelineEditEvent::UpdateZoomSoftness{region->id, softness});
}

void EditorCoordinator::setSelectedZoomEasing(bool smooth) {
    if (auto region = selectedZoomRegion(driver_->state()))
        announceAndSend(TimelineEditEvent::UpdateZoomEasing{region->id, smooth ? TimelineZoomEasing::smoothstep
                                                                               : TimelineZoomEasing::easeOut});
}

void EditorCoordinator::setSelectedZoomFollowsCursor(bool follows) {
    if (auto region = selectedZoomRegion(driver_->state()))
        announceAndSend(TimelineEditEvent::UpdateZoomFollowsCursor{region->id, follows});
}

void EditorCoordinator::softenSelectedZoom() {
    auto region = selectedZoomRegion(driver_->state());
    if (!region) return;
    // The inspector's softness is the stored one or the preset's default.
    double softness = std::min(EditorTimelineData::zoomInspector(*region).softness + 0.2, 1.0);
    announceAndSend(TimelineEditEvent::UpdateZoomSoftness{region->id, softness});
}

void EditorCoordinator::setSelectedZoomSpan(double startOutputTime, double endOutputTime) {
    auto region = selectedZoomRegion(driver_->state());
    if (!region || !(recordingDuration() > 0)) return;
    auto pieces = TimelineExportEditPlan::build(recordingDuration(), driver_->state().snapshot).pieces(region->source);
    double earlier = endOutputTime < startOutputTime ? endOutputTime : startOutputTime;
    double later = endOutputTime < startOutputTime ? startOutputTime : endOutputTime;
    double start = EditorTimeMapping::zoomEdgeSourceTime(pieces, earlier);
    double end = EditorTimeMapping::zoomEdgeSourceTime(pieces, later);
    announceAndSend(TimelineEditEvent::UpdateZoomSpan{region->id, start, end, sourceLimit(region->source)});
}

void EditorCoordinator::removeSelectedZoom() {
    if (!selectedZoomRegion(driver_->state())) return;
    announceAndSend(TimelineEditEvent::DeleteSelection{std::nullopt});
}

std::optional<QUuid> EditorCoordinator::addManualZoom(double outputTime) {
    const double duration = recordingDuration();
    if (!(duration > 0)) return std::nullopt;
    std::set<QUuid> known;
    for (const TimelineZoomRegion& region : driver_->state().snapshot.zoomRegions) known.insert(region.id);
    EditorTimeMapping::SourcePosition position = sourcePosition(outputTime);
    if (!position.source) {
        announceAndSend(TimelineEditEvent::Add{TimelineRegionKind::zoom, position.time, duration});
    } else {
        TimelineZoomRegion region;
        region.id = QUuid::createUuid();
        region.span = EditorTimeMapping::addedSourceZoomSpan(sourceLimit(position.source), position.time);
        region.depth = 1.75;
        region.focusX = 0.5;
        region.focusY = 0.5;
        region.mode = TimelineZoomMode::manual;
        region.animationPreset = TimelineZoomAnimationPreset::balanced;
        region.source = position.source;
        announceAndSend(TimelineEditEvent::AddZoomRegion{region});
    }
    for (const TimelineZoomRegion& region : driver_->state().snapshot.zoomRegions)
        if (!known.count(region.id)) return region.id;
    return std::nullopt;
}

} // namespace Editor
