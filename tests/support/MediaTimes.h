#pragma once

// Times and ranges in the 600 ticks-a-second timescale that composition tests lay their clips out in.

#include "Platform/foundation/MediaTime.h"

namespace TestSupport {

inline Platform::MediaTime t600(double seconds) { return Platform::MediaTime::makeWithSeconds(seconds, 600); }

inline Platform::MediaTimeRange range600(double from, double to) {
    return Platform::MediaTimeRange::fromTo(t600(from), t600(to));
}

} // namespace TestSupport
