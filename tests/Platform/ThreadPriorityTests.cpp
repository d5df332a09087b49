#include "Platform/foundation/ThreadPriority.h"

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

// A process started at another priority than 0 (`nice -n 5`, or -5 by a service manager) does its ordinary work at
// that priority: a thread that kept time goes back to it, not to 0.
TEST(ThreadPriorityDeathTest, ATimeKeeperReturnsToTheProcessesOwnPriority) {
    if (!mayRaise()) GTEST_SKIP() << "only a privileged process may raise a thread's priority";
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    for (int base : {-5, 5}) {
        EXPECT_EXIT(
            {
                setpriority(PRIO_PROCESS, id_t(getpid()), base);
                bool ok = Platform::processBaseNice() == base;
                std::thread([&] {
                    Platform::TimeKeepingPriority priority;
                    priority.keepTime(true);
                    ok = ok && currentThreadNice() == -11;
                    priority.keepTime(false);
                    ok = ok && currentThreadNice() == base;
                }).join();
                std::exit(ok ? 0 : 1);
            },
            testing::ExitedWithCode(0), "")
            << base;
    }
}
