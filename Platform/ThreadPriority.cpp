#include "Platform/ThreadPriority.h"

#include <sys/resource.h>
#include <unistd.h>

namespace Platform {

void lowerCurrentThreadPriority() {
    // On Linux PRIO_PROCESS with a thread id names that one thread.
    constexpr int backgroundNice = 10;
    if (::getpriority(PRIO_PROCESS, id_t(::gettid())) < backgroundNice)
        ::setpriority(PRIO_PROCESS, id_t(::gettid()), backgroundNice);
}

} // namespace Platform
