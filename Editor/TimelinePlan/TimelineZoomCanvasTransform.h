#pragma once

// The magnification and focus point in force at any time of the edited output.
//
// A zoom region magnifies a span of its source's time. Mapped through the plan's segments of that source it
// becomes one output piece per segment it plays in (a cut or a segment edge inside a zoom splits it, and each piece
// eases in and out on its own). The piece in force at an output time is the last one holding it, zooms taken in
// order of their start. A zoom whose piece begins where another zoom's piece ends (within 0.002 s) eases from that
// zoom's depth and focus instead of from the whole frame, and a zoom whose piece ends where another's begins does
// not ease out. Ramps are measured in output seconds and each takes at most 40 % of the piece.
//
// The focus is the region's fixed point, or for a zoom that follows the pointer, the pointer's recorded position
// once it leaves a dead zone inside the visible window. It stands still from the moment the zoom starts to ease
// out, so the picture does not drift while zooming out.
//
// All of it is pure over value inputs and keeps nothing between calls: the compositor calls `activeEffect` once per
// frame from its rendering threads. A call costs one pass over the plan's segments plus one over the zooms for
// each segment near the time.

#include "Editor/CursorTelemetry/CursorTelemetryTrack.h"
#include "Editor/Foundation/Geometry.h"
#include "Editor/Timeline/TimelineEditSnapshot.h"
#include "Editor/Timeline/TimelineRegions.h"
#include "Editor/Timeline/TimelineSpan.h"
#include "Editor/Timeline/TimelineZoomAnimationPreset.h"
#include "Editor/TimelinePlan/TimelineExportEditPlan.h"

#include <optional>

namespace Editor {

// The zoom in force at one output time.
struct TimelineZoomEffect {
    double scale = 1; // magnification, never below 1
    Point focus;      // fractions of the frame's width and height, y from the top like the region's focus

    bool operator==(const TimelineZoomEffect&) const = default;
};

// The region's preset row, with both ease lengths replaced by 0.12 + 0.68 × softness (held within [0, 1]) when it
// has a softness, and its own easing and follow choice when set.
TimelineZoomAnimationConfiguration resolvedConfiguration(const TimelineZoomRegion& region);

namespace TimelineZoomAnimator {

// The eased ramp into and out of a span: 0 outside [start, end) or for an empty span, 1 in the middle.
double animationProgress(const TimelineSpan& span, const TimelineZoomAnimationConfiguration& config, double time);

} // namespace TimelineZoomAnimator

namespace TimelineZoomFocusResolver {

// The point the region centres on at a time of its source, for the magnification `depth` in force then (which
// sets the visible window). `cursorTrack` may be null; without a usable track the focus is the fixed point.
Point focus(const TimelineZoomRegion& region, double time, double depth, const CursorTelemetryTrack* cursorTrack);

} // namespace TimelineZoomFocusResolver

namespace TimelineZoomCanvasTransform {

// The zoom in force at an output time, or none (a time that is not finite, no zoom playing there). A zoom is mapped
// only through the segments of its own source. `cursorTrack` may be null.
std::optional<TimelineZoomEffect> activeEffect(const TimelineEditSnapshot& edits,
                                               const TimelineExportEditPlan& editPlan, double outputTime,
                                               const CursorTelemetryTrack* cursorTrack);

} // namespace TimelineZoomCanvasTransform

} // namespace Editor
