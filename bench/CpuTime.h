#pragma once

// CPU time as the benchmarks compare it: user plus system seconds, of this process (every thread) or of a waited-for
// child.

#include <sys/resource.h>

namespace Bench {

inline double cpuSeconds(const rusage& usage) {
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

inline double ownCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return cpuSeconds(usage);
}

} // namespace Bench
