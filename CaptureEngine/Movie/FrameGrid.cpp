#include "CaptureEngine/Movie/FrameGrid.h"

#include <algorithm>
#include <cstdint>

namespace CaptureEngine {

using Platform::MediaTime;

FrameGrid::FrameGrid(MediaTime origin, int frameRate) : origin_(origin), frameRate_(std::max(1, frameRate)) {}

MediaTime FrameGrid::time(int64_t index) const {
    return origin_ + offset(index).convertScale(MediaTime::nanosecondTimescale);
}

int64_t FrameGrid::ticks(MediaTime time, MediaTime::Rounding rounding) const {
    const MediaTime ticks = (time - origin_).convertScale(frameRate_, rounding);
    // Out of range only for a time hours of ticks past any take; clamping keeps the order of ticks.
    if (ticks.isPositiveInfinity()) return INT64_MAX / 2;
    if (!ticks.isNumeric()) return INT64_MIN / 2;
    return ticks.value();
}

int64_t FrameGrid::nearest(MediaTime time) const { return ticks(time, MediaTime::Rounding::halfAwayFromZero); }

int64_t FrameGrid::atOrBefore(MediaTime time) const { return ticks(time, MediaTime::Rounding::towardNegativeInfinity); }

int64_t FrameGrid::before(MediaTime time) const { return ticks(time, MediaTime::Rounding::towardPositiveInfinity) - 1; }

} // namespace CaptureEngine
