#include "Platform/SerialQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

using Platform::SerialQueue;
using namespace std::chrono_literals;

TEST(SerialQueue, RunsTasksInOrderOnItsOwnThread) {
    SerialQueue queue("test.queue");
    std::vector<int> order;
    for (int i = 0; i < 100; ++i) queue.async([&order, i] { order.push_back(i); });
    auto onQueue = queue.sync([&] { return queue.isCurrent(); });
    EXPECT_TRUE(onQueue);
    EXPECT_FALSE(queue.isCurrent());
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(order[size_t(i)], i);
}

TEST(SerialQueue, SyncRethrowsAndRefusesToWaitOnItself) {
    SerialQueue queue("test.queue");
    EXPECT_THROW(queue.sync([]() -> int { throw std::runtime_error("inside"); }), std::runtime_error);
    bool refused = false;
    queue.sync([&] {
        try {
            queue.sync([] {});
        } catch (const std::logic_error&) {
            refused = true;
        }
    });
    EXPECT_TRUE(refused);
}

TEST(SerialQueue, TimersRepeatUntilCancelled) {
    SerialQueue queue("test.queue");
    std::atomic<int> fast = 0, slow = 0;
    auto fastTimer = queue.startTimer(5ms, [&] { ++fast; });
    auto slowTimer = queue.startTimer(1h, [&] { ++slow; });
    std::this_thread::sleep_for(200ms);
    queue.cancelTimer(fastTimer);
    queue.sync([] {});
    const int fired = fast;
    // About 40 firings; the bounds only say that it repeats and does not run away.
    EXPECT_GE(fired, 10);
    EXPECT_LE(fired, 45);
    EXPECT_EQ(slow, 1); // the first firing is immediate
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(fast, fired);
    queue.cancelTimer(slowTimer);
    queue.cancelTimer(slowTimer); // again: nothing happens
}

TEST(SerialQueue, DestructionRunsTheTasksAlreadyQueued) {
    std::atomic<int> ran = 0;
    {
        SerialQueue queue("test.queue");
        queue.async([] { std::this_thread::sleep_for(20ms); });
        for (int i = 0; i < 10; ++i) queue.async([&] { ++ran; });
    }
    EXPECT_EQ(ran, 10);
}
