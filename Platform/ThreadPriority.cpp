#include "Platform/ThreadPriority.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

namespace Platform {

namespace {

constexpr int backgroundNice = 10;
constexpr int timeKeepingNice = -11;
constexpr int ordinaryNice = 0;

// On Linux a thread id in PRIO_PROCESS addresses that one thread.
void moveCurrentThreadTowards(int nice, bool lower) {
    auto thread = id_t(gettid());
    errno = 0;
    int current = getpriority(PRIO_PROCESS, thread);
    if (errno != 0 || (lower ? current >= nice : current <= nice)) return;
    setpriority(PRIO_PROCESS, thread, nice);
}

} // namespace

void lowerCurrentThreadPriority() { moveCurrentThreadTowards(backgroundNice, true); }

void raiseCurrentThreadPriority() { moveCurrentThreadTowards(timeKeepingNice, false); }

void TimeKeepingPriority::keepTime(bool keeps) {
    if (keeps == keeps_) return;
    keeps_ = keeps;
    if (keeps)
        raiseCurrentThreadPriority();
    else
        moveCurrentThreadTowards(ordinaryNice, true);
}

} // namespace Platform
