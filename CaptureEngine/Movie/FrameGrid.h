#pragma once

#include "Platform/foundation/MediaTime.h"

#include <cstdint>

namespace CaptureEngine {

// The ticks a take's movie stands on: whole frame intervals from its first frame (`origin`). Frames placed on
// them read as the take's frame rate to every reader, however the capture's clock wavered, and a stretch of still
// screen is a whole number of frames long. Ticks are counted from 0 at the origin; times are on the origin's clock.
class FrameGrid {
public:
    FrameGrid(Platform::MediaTime origin, int frameRate);

    Platform::MediaTime origin() const { return origin_; }
    // Where tick `index` stands, to the nanosecond when the origin is a host-clock time.
    Platform::MediaTime time(int64_t index) const;
    // How far tick `index` lies from the origin, exactly.
    Platform::MediaTime offset(int64_t index) const { return {index, frameRate_}; }
    // The tick nearest to `time`.
    int64_t nearest(Platform::MediaTime time) const;
    // The last tick at or before `time`.
    int64_t atOrBefore(Platform::MediaTime time) const;
    // The last tick strictly before `time`.
    int64_t before(Platform::MediaTime time) const;

private:
    int64_t ticks(Platform::MediaTime time, Platform::MediaTime::Rounding rounding) const;

    Platform::MediaTime origin_;
    int frameRate_;
};

} // namespace CaptureEngine
