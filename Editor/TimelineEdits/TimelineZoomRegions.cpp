#include "Editor/TimelineEdits/TimelineZoomRegions.h"

#include "Editor/TimelineEdits/PlaybackTime.h"

#include <algorithm>
#include <cmath>

namespace Editor::TimelineZoomRegions {
namespace {

using Zooms = std::vector<TimelineZoomRegion>;

constexpr double newRegionLength = 1.0;
constexpr double shortestRegion = 0.1;

void sortByStart(Zooms& zooms) {
    std::stable_sort(zooms.begin(), zooms.end(),
                     [](const auto& a, const auto& b) { return a.span.start < b.span.start; });
}

// min(1 s, duration) from the playhead, pulled back where needed to stay at least min(0.1 s, duration) long.
TimelineSpan spanAtPlayhead(double currentTime, double duration) {
    double start = currentTime > 0 ? std::min(currentTime, duration) : 0.0; // a NaN playhead counts as 0
    double end = std::min(start + std::min(newRegionLength, duration), duration);
    double minimum = std::min(duration, shortestRegion);
    double heldStart = std::min(start, std::max(duration - minimum, 0.0));
    return {heldStart, std::min(std::max(end, heldStart + minimum), duration)};
}

std::string generatedText(std::size_t count) {
    return "Generated " + std::to_string(count) + " automatic " + (count == 1 ? "zoom" : "zooms") + ".";
}

} // namespace

void add(TimelineEditState& state, TimelineRegionKind kind, double currentTime, double duration) {
    if (!std::isfinite(duration) || duration <= 0) {
        state.statusMessage = openVideoFirst;
        return;
    }
    TimelineSpan span = spanAtPlayhead(currentTime, duration);
    if (kind != TimelineRegionKind::zoom) {
        state.statusMessage = kind == TimelineRegionKind::trim ? useClipSplitting : annotationsUnavailable;
        state.clearSelection();
        return;
    }
    // The new zoom is the recording's: only the recording's zooms share its seconds. An added source's zoom at the
    // same numbers lies elsewhere on the timeline.
    const Zooms& zooms = state.snapshot.zoomRegions;
    bool overlaps = std::any_of(zooms.begin(), zooms.end(), [&](const TimelineZoomRegion& zoom) {
        return !zoom.source && zoom.span.start < span.end && span.start < zoom.span.end;
    });
    if (overlaps) {
        state.statusMessage = zoomOnZoom;
        return;
    }
    TimelineZoomRegion zoom;
    zoom.id = QUuid::createUuid();
    zoom.span = span;
    zoom.depth = 1.75;
    zoom.focusX = 0.5;
    zoom.focusY = 0.5;
    zoom.mode = TimelineZoomMode::manual;
    zoom.animationPreset = TimelineZoomAnimationPreset::balanced;
    state.snapshot.zoomRegions.push_back(zoom);
    state.select(TimelineRegionKind::zoom, zoom.id);
    state.statusMessage = "Added " + rawValue(kind) + " at " + formatPlaybackTime(span.start) + ".";
}

void replaceAutoZooms(TimelineEditState& state, std::vector<TimelineZoomRegion> generated) {
    auto recordingAuto = [](const TimelineZoomRegion& zoom) {
        return zoom.mode == TimelineZoomMode::automatic && !zoom.source;
    };
    Zooms visible = state.snapshot.zoomRegions.get();
    std::erase_if(visible, recordingAuto);
    Zooms hidden = state.snapshot.hiddenAutoZooms.get();
    std::erase_if(hidden, [](const TimelineZoomRegion& zoom) { return !zoom.source; });
    for (auto& zoom : generated) {
        zoom.mode = TimelineZoomMode::automatic;
        visible.push_back(std::move(zoom));
    }
    sortByStart(visible);
    state.snapshot.zoomRegions = std::move(visible);
    state.snapshot.hiddenAutoZooms = std::move(hidden);
    state.clearSelection();
    state.statusMessage = generated.empty() ? noClicksFound : generatedText(generated.size());
}

void setAutoZoomsOff(TimelineEditSnapshot& edits, bool off) {
    if (edits.autoZoomsOff == off) return;
    edits.autoZoomsOff = off;
    Zooms visible = edits.zoomRegions.get();
    Zooms hidden = edits.hiddenAutoZooms.get();
    if (off) {
        for (const auto& zoom : visible)
            if (zoom.mode == TimelineZoomMode::automatic) hidden.push_back(zoom);
        std::erase_if(visible, [](const auto& zoom) { return zoom.mode == TimelineZoomMode::automatic; });
    } else {
        visible.insert(visible.end(), hidden.begin(), hidden.end());
        sortByStart(visible);
        hidden.clear();
    }
    edits.zoomRegions = std::move(visible);
    edits.hiddenAutoZooms = std::move(hidden);
}

TimelineEditSnapshot zooms(const TimelineEditSnapshot& edits, const std::optional<std::string>& source) {
    TimelineEditSnapshot copy = edits;
    Zooms own;
    std::copy_if(edits.zoomRegions.begin(), edits.zoomRegions.end(), std::back_inserter(own),
                 [&](const TimelineZoomRegion& zoom) { return zoom.source == source; });
    copy.zoomRegions = std::move(own);
    if (source) {
        copy.annotationRegions = {};
        copy.cameraClips = {};
    }
    return copy;
}

} // namespace Editor::TimelineZoomRegions
