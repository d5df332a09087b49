#include "Editor/TimelinePlan/TimelinePlanIndex.h"

#include <algorithm>
#include <limits>

namespace Editor {

TimelinePlanIndex::TimelinePlanIndex(const TimelineExportEditPlan& plan) : plan_(plan) {
    for (std::size_t i = 0; i < plan.segments.size(); ++i) bySource_[plan.segments[i].source].byStart.push_back(i);
    for (auto& [source, sorted] : bySource_) {
        // Segments that start together may come in any order: `overlapping` gives no order.
        std::sort(sorted.byStart.begin(), sorted.byStart.end(), [&](std::size_t a, std::size_t b) {
            return plan.segments[a].sourceStart < plan.segments[b].sourceStart;
        });
        double reach = -std::numeric_limits<double>::infinity();
        for (std::size_t i : sorted.byStart)
            sorted.reach.push_back(reach = std::max(reach, plan.segments[i].sourceEnd));
    }
}

std::vector<std::size_t> TimelinePlanIndex::overlapping(const TimelineSpan& span,
                                                        const std::optional<std::string>& source,
                                                        std::size_t& steps) const {
    std::vector<std::size_t> chosen;
    auto found = bySource_.find(source);
    if (found == bySource_.end() || !(span.end > span.start)) return chosen;
    const Sorted& sorted = found->second;
    // Those starting before the span ends, walked back until none before can reach past its start.
    auto starting = std::partition_point(sorted.byStart.begin(), sorted.byStart.end(),
                                         [&](std::size_t i) { return plan_.segments[i].sourceStart < span.end; });
    for (auto at = starting - sorted.byStart.begin(); at > 0 && sorted.reach[std::size_t(at - 1)] > span.start; --at) {
        ++steps;
        const std::size_t i = sorted.byStart[std::size_t(at - 1)];
        if (plan_.segments[i].sourceEnd > span.start) chosen.push_back(i);
    }
    return chosen;
}

std::vector<TimelineSpan> TimelinePlanIndex::outputSpans(const TimelineSpan& span,
                                                         const std::optional<std::string>& source,
                                                         std::size_t& steps) const {
    std::vector<std::size_t> chosen = overlapping(span, source, steps);
    std::sort(chosen.begin(), chosen.end());
    std::vector<TimelineSpan> spans;
    for (std::size_t i : chosen)
        if (auto mapped = plan_.segments[i].outputSpan(span)) spans.push_back(*mapped);
    return spans;
}

std::optional<TimelineSpan> TimelinePlanIndex::reach(const TimelineSpan& span, const std::optional<std::string>& source,
                                                     std::size_t& steps) const {
    std::optional<std::size_t> first, last;
    for (std::size_t i : overlapping(span, source, steps)) {
        if (!plan_.segments[i].outputSpan(span)) continue;
        if (!first || i < *first) first = i;
        if (!last || i > *last) last = i;
    }
    if (!first) return std::nullopt;
    return TimelineSpan{plan_.segments[*first].outputSpan(span)->start, plan_.segments[*last].outputSpan(span)->end};
}

} // namespace Editor
