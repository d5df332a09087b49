#include "Platform/ThreadPriority.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

namespace Platform {

namespace {
constexpr int backgroundNice = 10;
}

void lowerCurrentThreadPriority() {
    // On Linux a thread id in PRIO_PROCESS addresses that one thread.
    auto thread = id_t(gettid());
    errno = 0;
    int current = getpriority(PRIO_PROCESS, thread);
    if (errno != 0 || current >= backgroundNice) return;
    setpriority(PRIO_PROCESS, thread, backgroundNice);
}

} // namespace Platform
