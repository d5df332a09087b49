#include "Platform/foundation/HostClock.h"

#include <ctime>

namespace Platform {

int64_t HostClock::nowNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

} // namespace Platform
