#include "Platform/foundation/ThreadPriority.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

namespace Platform {

namespace {

constexpr int backgroundNice = 10;
constexpr int timeKeepingNice = -11;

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

int processBaseNice() {
    // The main thread's value: the one the process was started with (`nice -n 5 pallimor`), which only worker
    // threads ever leave.
    errno = 0;
    int nice = getpriority(PRIO_PROCESS, id_t(getpid()));
    return errno == 0 ? nice : 0;
}

void TimeKeepingPriority::keepTime(bool keeps) {
    if (keeps == keeps_) return;
    keeps_ = keeps;
    if (keeps)
        raiseCurrentThreadPriority();
    else
        moveCurrentThreadTowards(processBaseNice(), true);
}

} // namespace Platform
