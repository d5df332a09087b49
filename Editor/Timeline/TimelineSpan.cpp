#include "Editor/Timeline/TimelineSpan.h"

#include <algorithm>
#include <cmath>

namespace Editor {

TimelineSpan TimelineSpan::normalized(double duration, double minimumDuration) const {
    if (!std::isfinite(duration) || duration <= 0) return {0, 0};
    // A minimum below 0.01, or not a number, counts as 0.01.
    double minimum = minimumDuration >= 0.01 ? std::min(duration, minimumDuration) : std::min(duration, 0.01);
    double newStart = std::min(std::max(start, 0.0), std::max(duration - minimum, 0.0));
    double newEnd = end > newStart + minimum ? end : newStart + minimum;
    return {newStart, std::min(duration, newEnd)};
}

std::size_t hashValue(const TimelineSpan& span) { return hashMembers(span.start, span.end); }

} // namespace Editor
