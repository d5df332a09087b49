#include "Editor/TimelineEdits/TimelineZoomEdits.h"

#include "Editor/Foundation/Clamping.h"

#include <cmath>

namespace Editor {
namespace {

// The shortest zoom a span edit of the zoom inspector leaves, and the shortest region a drag on the timeline leaves.
constexpr double shortestZoomSpan = 0.3;
constexpr double shortestRegionSpan = 0.1;

// Changes the first region with the id. The list is written only when the region really changed, so that an edit
// that changes nothing keeps sharing its storage with the states in the undo history.
template <typename Region, typename Change>
void changeFirst(SharedList<Region>& regions, const QUuid& id, Change change) {
    const auto& items = regions.get();
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].id != id) continue;
        Region changed = items[i];
        change(changed);
        if (!(changed == items[i])) regions.edit()[i] = std::move(changed);
        return;
    }
}

template <typename Change>
void changeZoom(TimelineEditState& state, const QUuid& id, Change change) {
    changeFirst(state.snapshot.zoomRegions, id, change);
}

std::optional<TimelineSpan> normalizedSpan(double start, double end, double duration, double minimumDuration) {
    if (std::isnan(start) || std::isnan(end)) return std::nullopt;
    return TimelineSpan{start, end}.normalized(duration, minimumDuration);
}

} // namespace

double TimelineZoomDepth::next(double depth) {
    std::size_t nearest = 0;
    for (std::size_t i = 1; i < values.size(); ++i)
        if (std::abs(values[i] - depth) < std::abs(values[nearest] - depth)) nearest = i;
    return values[(nearest + 1) % values.size()];
}

void TimelineZoomEdits::deepenZoom(TimelineEditState& state, const QUuid& id) {
    changeZoom(state, id, [](TimelineZoomRegion& zoom) { zoom.depth = TimelineZoomDepth::next(zoom.depth); });
}

void TimelineZoomEdits::updateZoomDepth(TimelineEditState& state, const QUuid& id, double depth) {
    changeZoom(state, id, [&](TimelineZoomRegion& zoom) { zoom.depth = clampedToRange(depth, 1.0, 5.0); });
}

void TimelineZoomEdits::updateZoomFocus(TimelineEditState& state, const QUuid& id, std::optional<double> focusX,
                                        std::optional<double> focusY) {
    changeZoom(state, id, [&](TimelineZoomRegion& zoom) {
        if (focusX) zoom.focusX = clampedToRange(*focusX, 0.0, 1.0);
        if (focusY) zoom.focusY = clampedToRange(*focusY, 0.0, 1.0);
        zoom.mode = TimelineZoomMode::manual;
        zoom.sourceClickTimestamp.reset();
    });
}

void TimelineZoomEdits::updateZoomAnimationPreset(TimelineEditState& state, const QUuid& id,
                                                  TimelineZoomAnimationPreset preset) {
    changeZoom(state, id, [&](TimelineZoomRegion& zoom) { zoom.animationPreset = preset; });
    state.statusMessage = "Set zoom style to " + std::string(displayTitle(preset)) + ".";
}

void TimelineZoomEdits::updateZoomSoftness(TimelineEditState& state, const QUuid& id, std::optional<double> softness) {
    changeZoom(state, id, [&](TimelineZoomRegion& zoom) {
        zoom.softness = softness ? std::optional(clampedToRange(*softness, 0.0, 1.0)) : std::nullopt;
    });
}

void TimelineZoomEdits::updateZoomEasing(TimelineEditState& state, const QUuid& id,
                                         std::optional<TimelineZoomEasing> easing) {
    changeZoom(state, id, [&](TimelineZoomRegion& zoom) { zoom.easing = easing; });
}

void TimelineZoomEdits::updateZoomFollowsCursor(TimelineEditState& state, const QUuid& id,
                                                std::optional<bool> followsCursor) {
    changeZoom(state, id, [&](TimelineZoomRegion& zoom) { zoom.followsCursor = followsCursor; });
}

void TimelineZoomEdits::updateAnnotationText(TimelineEditState& state, const QUuid& id, const std::string& text) {
    changeFirst(state.snapshot.annotationRegions, id, [&](TimelineAnnotationRegion& region) { region.text = text; });
}

void TimelineZoomEdits::updateZoomSpan(TimelineEditState& state, const QUuid& id, double start, double end,
                                       double duration) {
    auto span = normalizedSpan(start, end, duration, shortestZoomSpan);
    if (!span) return;
    changeZoom(state, id, [&](TimelineZoomRegion& zoom) { zoom.span = *span; });
}

void TimelineZoomEdits::updateSpan(TimelineEditState& state, TimelineRegionKind kind, const QUuid& id,
                                   TimelineSpan requested, double duration) {
    auto span = normalizedSpan(requested.start, requested.end, duration, shortestRegionSpan);
    if (!span) return;
    switch (kind) {
    case TimelineRegionKind::zoom:
        changeZoom(state, id, [&](TimelineZoomRegion& zoom) { zoom.span = *span; });
        break;
    case TimelineRegionKind::annotation:
        changeFirst(state.snapshot.annotationRegions, id,
                    [&](TimelineAnnotationRegion& region) { region.span = *span; });
        break;
    case TimelineRegionKind::trim:
        break;
    }
}

} // namespace Editor
