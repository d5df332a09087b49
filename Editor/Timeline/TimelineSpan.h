#pragma once

#include "Editor/Foundation/ValueHash.h"

namespace Editor {

// A time range in seconds. No order between `start` and `end` is enforced; code that needs a clean range inside a
// timeline takes `normalized`.
struct TimelineSpan {
    double start = 0;
    double end = 0;

    // The span held inside [0, duration] and at least min(duration, max(minimumDuration, 0.01)) long; a start too
    // late for that length is pulled back. An unusable duration (not finite, or not above 0) gives 0…0.
    TimelineSpan normalized(double duration, double minimumDuration) const;

    bool operator==(const TimelineSpan&) const = default;
};

std::size_t hashValue(const TimelineSpan& span);

} // namespace Editor

PALLIMOR_STD_HASH(Editor::TimelineSpan)
