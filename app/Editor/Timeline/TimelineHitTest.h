#pragma once

// What lies under a point of the editor's timeline: a clip, a zoom region or an audio clip (its body or, within a
// few points, one of its edges) or an empty stretch of a lane; and the drag a press there starts. Pure functions of
// a `TimelineLayout`.

#include "app/Editor/Timeline/EditorTimelineState.h"
#include "app/Editor/Timeline/TimelineGesture.h"
#include "app/Editor/Timeline/TimelineLayout.h"

#include <QPointF>

#include <optional>
#include <vector>

namespace App {

struct TimelineHitTest {
    // How near an edge the pointer takes the edge rather than the body, in points.
    static constexpr double edgeReach = 6;
    static constexpr double audioMinimumLength = 0.05;

    // What the pointer is over while no button is held.
    struct Hover {
        enum class Kind { lane, clip, clipEdge, zoom, zoomEdge, audio, audioEdge };
        Kind kind = Kind::lane;
        int index = -1; // among the clips, zoom regions or audio clips of the row
        double time = 0;
        bool operator==(const Hover&) const = default;
    };

    // None outside the lane or above the ruler.
    static std::optional<Hover> hoverAt(const TimelineLayout& layout, QPointF point);
    // The drag a press at `point` over `hover` starts; none on an empty lane.
    static std::optional<TimelineGesture> gestureAt(const TimelineLayout& layout, QPointF point, const Hover& hover);
    // The audio clips of the row at `point`: the music row's when it is there, else the voice row's.
    static const std::vector<EditorTimelineState::Audio>& audioClipsAt(const TimelineLayout& layout, QPointF point);
};

} // namespace App
