#include "Platform/ThreadPriority.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <thread>

namespace {

int currentThreadNice() { return getpriority(PRIO_PROCESS, id_t(gettid())); }

// Runs `body` on a thread of its own, so that no priority change outlives the test.
template <typename Body>
void onFreshThread(Body body) {
    std::thread(body).join();
}

bool mayRaise() {
    rlimit limit{};
    return geteuid() == 0 || (getrlimit(RLIMIT_NICE, &limit) == 0 && limit.rlim_cur >= 31);
}

} // namespace

TEST(ThreadPriority, RaisingTakesOnlyTheCallingThreadAheadAndNeverBack) {
    int before = currentThreadNice();
    onFreshThread([&] {
        int start = currentThreadNice();
        Platform::raiseCurrentThreadPriority();
        EXPECT_EQ(currentThreadNice(), mayRaise() ? std::min(start, -11) : start);
        if (!mayRaise()) return;
        setpriority(PRIO_PROCESS, id_t(gettid()), -15);
        Platform::raiseCurrentThreadPriority();
        EXPECT_EQ(currentThreadNice(), -15);
    });
    EXPECT_EQ(currentThreadNice(), before);
}

TEST(ThreadPriority, LoweringLeavesAThreadAlreadyFurtherBehindAlone) {
    onFreshThread([] {
        Platform::lowerCurrentThreadPriority();
        EXPECT_GE(currentThreadNice(), 10);
        setpriority(PRIO_PROCESS, id_t(gettid()), 15);
        Platform::lowerCurrentThreadPriority();
        EXPECT_EQ(currentThreadNice(), 15);
    });
}
