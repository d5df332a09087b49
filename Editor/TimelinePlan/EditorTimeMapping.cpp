#include "Editor/TimelinePlan/EditorTimeMapping.h"

#include <algorithm>
#include <cmath>

namespace Editor::EditorTimeMapping {

namespace {
double number(double time) { return std::isnan(time) ? 0 : time; }
} // namespace

double sourceTime(const TimelineExportEditPlan& plan, double duration, double outputTime) {
    double t = number(outputTime);
    if (auto time = plan.sourceTime(t)) return *time;
    return std::min(duration, std::max(t, 0.0));
}

SourcePosition sourcePosition(const TimelineExportEditPlan& plan, double duration, double outputTime) {
    double t = number(outputTime);
    auto segment = plan.segment(t);
    if (!segment) return {std::nullopt, sourceTime(plan, duration, t)};
    double into = std::min(std::max(t - segment->outputStart, 0.0), segment->outputEnd - segment->outputStart);
    return {segment->source, segment->sourceStart + segment->rate() * into};
}

double zoomEdgeSourceTime(const TimelineExportEditPlan& pieces, double outputTime) {
    double t = number(outputTime);
    const auto& segments = pieces.segments;
    if (segments.empty()) return 0;
    for (const auto& piece : segments)
        if (piece.outputStart <= t && t <= piece.outputEnd)
            return piece.sourceStart + (t - piece.outputStart) * piece.rate();
    auto nearest = std::min_element(segments.begin(), segments.end(), [t](const auto& a, const auto& b) {
        return std::abs(a.outputStart - t) < std::abs(b.outputStart - t);
    });
    return t < nearest->outputStart ? nearest->sourceStart : nearest->sourceEnd;
}

TimelineSpan addedSourceZoomSpan(double limit, double time) {
    double start = std::min(std::max(limit - 0.1, 0.0), std::max(number(time), 0.0));
    return {start, std::min(limit, start + 1.0)};
}

} // namespace Editor::EditorTimeMapping
