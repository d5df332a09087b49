#pragma once

#include "Platform/foundation/MediaTime.h"

namespace Platform {

// A stretch of a time line: from `start`, lasting `duration`. Valid when both are numeric and the duration is not
// negative.
struct MediaTimeRange {
    MediaTime start = MediaTime::zero();
    MediaTime duration = MediaTime::zero();

    static MediaTimeRange fromTo(MediaTime start, MediaTime end) { return {start, end - start}; }

    MediaTime end() const { return start + duration; }
    bool isValid() const { return start.isNumeric() && duration.isNumeric() && duration >= MediaTime::zero(); }
    bool isEmpty() const { return !(duration > MediaTime::zero()); }
    // Half-open: the end belongs to whatever follows.
    bool contains(MediaTime time) const { return time >= start && time < end(); }

    bool operator==(const MediaTimeRange&) const = default;
};

} // namespace Platform
