#pragma once

#include "Platform/foundation/MediaTime.h"

#include <cstdint>

namespace Platform {

// The one clock every capture time in the system is measured on: CLOCK_MONOTONIC, in nanoseconds.
// Safe to call from any thread.
struct HostClock {
    static int64_t nowNanoseconds();
    static MediaTime now() { return MediaTime::fromNanoseconds(nowNanoseconds()); }
};

} // namespace Platform
