#include "Editor/TimelinePlan/TimelineZoomCanvasTransform.h"

#include "Editor/Foundation/Clamping.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace Editor {
namespace {

constexpr double rampShare = 0.4;          // each ramp takes at most this share of its span or piece
constexpr double fixedSoftnessRamp = 0.12; // the ramp of softness 0…
constexpr double softnessRampRange = 0.68; // …growing by this up to softness 1
constexpr double largestFollowMargin = 0.49;
constexpr double smallestPiece = 0.001; // of source covered, and of output played
constexpr double touchDistance = 0.002; // two pieces this close in output time hand over

// A zoom's play in one segment: output span [a, b).
struct Piece {
    std::size_t zoom = 0;
    std::size_t segment = 0;
    double a = 0;
    double b = 0;
};

// The zooms are taken in order of their start, equal starts in stored order, and each zoom's pieces in segment
// order; a later piece wins where pieces overlap.
struct PieceOrder {
    const std::vector<TimelineZoomRegion>& zooms;
    bool operator()(const Piece& p, const Piece& q) const {
        return std::tuple(zooms[p.zoom].span.start, p.zoom, p.segment) <
               std::tuple(zooms[q.zoom].span.start, q.zoom, q.segment);
    }
};

// The output span a segment's pieces lie in. Pieces are computed with the same operations on narrower source
// ranges, so rounding never puts one outside it.
TimelineSpan reach(const TimelineExportEditPlan::Segment& segment) {
    return {segment.outputStart, segment.outputStart + (segment.sourceEnd - segment.sourceStart) / segment.rate()};
}

void appendPieces(const std::vector<TimelineZoomRegion>& zooms, const TimelineExportEditPlan& plan,
                  std::size_t segmentIndex, std::vector<Piece>& pieces) {
    const auto& segment = plan.segments[segmentIndex];
    double rate = segment.rate();
    for (std::size_t z = 0; z < zooms.size(); ++z) {
        const TimelineZoomRegion& zoom = zooms[z];
        // A zoom belongs to the frames of its own source only.
        if (!(zoom.span.end > zoom.span.start) || zoom.source != segment.source) continue;
        double lo = std::max(zoom.span.start, segment.sourceStart);
        double hi = std::min(zoom.span.end, segment.sourceEnd);
        if (!(hi - lo > smallestPiece)) continue;
        double a = segment.outputStart + (lo - segment.sourceStart) / rate;
        double b = segment.outputStart + (hi - segment.sourceStart) / rate;
        if (b - a > smallestPiece) pieces.push_back({z, segmentIndex, a, b});
    }
}

// The pieces of every segment whose reach comes within `slack` of [from, to]. A plan's segments follow each other
// in output time, each reaching where the next starts, so those are found by a binary search: asked at every
// keyframe of an export, walking all of a long plan's segments made keyframes times segments.
std::vector<Piece> piecesNear(const std::vector<TimelineZoomRegion>& zooms, const TimelineExportEditPlan& plan,
                              double from, double to, double slack) {
    std::vector<Piece> pieces;
    const auto& segments = plan.segments;
    auto first = std::partition_point(segments.begin(), segments.end(),
                                      [&](const auto& segment) { return reach(segment).end < from - slack; });
    for (auto k = std::size_t(first - segments.begin()); k < segments.size(); ++k) {
        TimelineSpan span = reach(segments[k]);
        if (!(span.start <= to + slack)) break;
        if (span.end >= from - slack) appendPieces(zooms, plan, k, pieces);
    }
    return pieces;
}

std::optional<Piece> activePiece(const std::vector<Piece>& pieces, double time, const PieceOrder& order) {
    std::optional<Piece> active;
    for (const auto& piece : pieces)
        if (piece.a <= time && time < piece.b && (!active || order(*active, piece))) active = piece;
    return active;
}

// The zoom whose piece ends where the active one begins (the last such), and whether another begins where it ends.
struct Neighbours {
    std::optional<std::size_t> previousZoom;
    bool hasNext = false;
};

Neighbours neighbours(const std::vector<TimelineZoomRegion>& zooms, const TimelineExportEditPlan& plan,
                      const Piece& active, const PieceOrder& order) {
    Neighbours found;
    std::optional<Piece> previous;
    const QUuid& id = zooms[active.zoom].id;
    for (const auto& piece : piecesNear(zooms, plan, active.a, active.b, touchDistance)) {
        if (zooms[piece.zoom].id == id) continue; // a zoom cut into pieces ramps out and in at each junction
        if (std::abs(piece.b - active.a) < touchDistance && (!previous || order(*previous, piece))) previous = piece;
        if (std::abs(piece.a - active.b) < touchDistance) found.hasNext = true;
    }
    if (previous) found.previousZoom = previous->zoom;
    return found;
}

Point lerp(Point from, Point to, double progress) {
    return {from.x + progress * (to.x - from.x), from.y + progress * (to.y - from.y)};
}

double atLeastOne(double depth) { return depth > 1 ? depth : 1.0; }

} // namespace

TimelineZoomAnimationConfiguration resolvedConfiguration(const TimelineZoomRegion& region) {
    TimelineZoomAnimationConfiguration config = configuration(region.animationPreset);
    if (region.softness) {
        double softness = *region.softness;
        double ramp = softness > 0 ? fixedSoftnessRamp + softnessRampRange * std::min(softness, 1.0)
                                   : fixedSoftnessRamp; // NaN too
        config.zoomInDuration = ramp;
        config.zoomOutDuration = ramp;
    }
    if (region.easing) config.easing = *region.easing;
    if (region.followsCursor) config.followsCursor = *region.followsCursor;
    return config;
}

double TimelineZoomAnimator::animationProgress(const TimelineSpan& span,
                                               const TimelineZoomAnimationConfiguration& config, double time) {
    double s = span.start, e = span.end;
    if (!(e - s > 0) || !(time >= s) || !(time < e)) return 0;
    double longest = rampShare * (e - s);
    double rampIn = std::min(longest, config.zoomInDuration);
    double rampOut = std::min(longest, config.zoomOutDuration);
    if (rampIn > 0 && time < s + rampIn) return value(config.easing, (time - s) / rampIn);
    if (rampOut > 0 && time > e - rampOut) return value(config.easing, (e - time) / rampOut);
    return 1;
}

Point TimelineZoomFocusResolver::focus(const TimelineZoomRegion& region, double time, double depth,
                                       const CursorTelemetryTrack* cursorTrack) {
    const TimelineZoomAnimationConfiguration config = resolvedConfiguration(region);
    auto held = [&](double coordinate) { return clampedToRange(coordinate, config.focusMin, config.focusMax); };
    const Point fixed{held(region.focusX), held(region.focusY)};
    if (!config.followsCursor || !cursorTrack || cursorTrack->samples().empty() || !std::isfinite(time)) return fixed;

    // The pointer is read no earlier than the span's start and no later than the start of the zoom-out ramp, so
    // the picture holds still while it zooms out.
    double s = region.span.start, e = region.span.end;
    double holdTime = e < s ? s : std::max(s, e - std::min(rampShare * (e - s), config.zoomOutDuration));
    auto pointer = cursorTrack->normalizedPointAtOrBefore(std::min(holdTime, std::max(time, s)));
    if (!pointer) return fixed;

    double half = 1 / (2 * atLeastOne(depth)); // half the visible window, as a fraction of the frame
    double margin = clampedToRange(config.followMargin, 0, largestFollowMargin) * 2 * half;
    // The window stays centred on the fixed point: the focus jumps to the pointer once it nears the window's edge.
    auto axis = [&](double fixedValue, double pointerValue) {
        double q = held(pointerValue);
        bool pulls = q < fixedValue - half + margin || q > fixedValue + half - margin;
        return held(pulls ? q : fixedValue);
    };
    return {axis(fixed.x, pointer->x), axis(fixed.y, pointer->y)};
}

std::optional<TimelineZoomEffect> TimelineZoomCanvasTransform::activeEffect(const TimelineEditSnapshot& edits,
                                                                            const TimelineExportEditPlan& editPlan,
                                                                            double outputTime,
                                                                            const CursorTelemetryTrack* cursorTrack) {
    if (!std::isfinite(outputTime) || edits.zoomRegions.empty()) return std::nullopt;
    const std::vector<TimelineZoomRegion>& zooms = edits.zoomRegions;
    const PieceOrder order{zooms};
    auto active = activePiece(piecesNear(zooms, editPlan, outputTime, outputTime, 0), outputTime, order);
    if (!active) return std::nullopt;
    const Neighbours around = neighbours(zooms, editPlan, *active, order);

    const TimelineZoomRegion& zoom = zooms[active->zoom];
    const TimelineZoomAnimationConfiguration config = resolvedConfiguration(zoom);
    const double focusTime = editPlan.sourceTime(outputTime).value_or(outputTime);
    const double target = atLeastOne(zoom.depth);
    const double longest = rampShare * (active->b - active->a);
    const double rampIn = std::min(longest, config.zoomInDuration);
    const double rampOut = std::min(longest, config.zoomOutDuration);

    if (around.previousZoom && rampIn > 0 && outputTime < active->a + rampIn) {
        // Hand over from the zoom that ends here: its depth and focus ease into this one's.
        const TimelineZoomRegion& previous = zooms[*around.previousZoom];
        double progress = value(config.easing, (outputTime - active->a) / rampIn);
        double previousDepth = atLeastOne(previous.depth);
        double scale = previousDepth + progress * (target - previousDepth);
        Point from = TimelineZoomFocusResolver::focus(previous, focusTime, previousDepth, cursorTrack);
        Point to = TimelineZoomFocusResolver::focus(zoom, focusTime, scale, cursorTrack);
        return TimelineZoomEffect{scale, lerp(from, to, progress)};
    }
    double progress = around.hasNext && outputTime > active->b - rampOut
                          ? 1.0 // no ramp out into a zoom that starts where this one ends
                          : TimelineZoomAnimator::animationProgress({active->a, active->b}, config, outputTime);
    double scale = 1 + (target - 1) * progress;
    return TimelineZoomEffect{scale, TimelineZoomFocusResolver::focus(zoom, focusTime, scale, cursorTrack)};
}

} // namespace Editor
