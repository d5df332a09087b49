#include "Platform/foundation/SerialQueue.h"
#include "tests/support/BlockOn.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using Platform::SerialQueue;

TEST(SerialQueue, RunsJobsInOrderOnOneThreadAndSyncReturnsOrRethrows) {
    SerialQueue queue("test.queue");
    std::vector<int> order;
    std::thread::id worker;
    for (int i = 0; i < 100; ++i) {
        queue.async([&, i] {
            order.push_back(i);
            worker = std::this_thread::get_id();
        });
    }
    EXPECT_EQ(queue.sync([&] { return order.size(); }), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(order[size_t(i)], i);
    EXPECT_NE(worker, std::this_thread::get_id());
    EXPECT_TRUE(queue.sync([&] { return queue.isCurrent(); }));
    // Waiting for itself would never end: on the queue, sync runs the job at once.
    EXPECT_EQ(queue.sync([&] { return queue.sync([] { return 7; }); }), 7);
    EXPECT_THROW(queue.sync([]() -> int { throw std::runtime_error("job failed"); }), std::runtime_error);
}

TEST(SerialQueue, DestructionRunsJobsAlreadySubmitted) {
    std::atomic<int> ran = 0;
    {
        SerialQueue queue("test.drain");
        queue.async([] { std::this_thread::sleep_for(20ms); });
        for (int i = 0; i < 10; ++i) queue.async([&] { ++ran; });
    }
    EXPECT_EQ(ran, 10);
}

TEST(SerialQueue, TimerRepeatsOnTheQueueUntilCancelled) {
    auto queue = std::make_shared<SerialQueue>("test.timer");
    std::atomic<int> ticks = 0;
    std::atomic<bool> onQueue = true;
    auto timer = queue->startTimer(10ms, 10ms, [&] {
        ++ticks;
        if (!queue->isCurrent()) onQueue = false;
    });
    while (ticks < 3) std::this_thread::sleep_for(1ms);
    // Cancelled on the queue, no tick runs afterwards, not even one already due.
    queue->sync([&] { timer.cancel(); });
    int afterCancel = ticks;
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(ticks, afterCancel);
    EXPECT_TRUE(onQueue);
}

// A queue held busy for ten intervals runs one late tick for them and counts the rest as merged: the count comes
// from the deadlines passed, so a tick that is merely late (or a busy machine) does not make it up.
TEST(SerialQueue, TimerCountsTheTicksABusyQueueMerged) {
    auto queue = std::make_shared<SerialQueue>("test.merge");
    std::atomic<int> ticks = 0;
    auto timer = queue->startTimer(10ms, 10ms, [&] { ++ticks; });
    while (ticks < 1) std::this_thread::sleep_for(1ms);
    const int before = queue->sync([&] { return ticks.load(); });
    queue->sync([] { std::this_thread::sleep_for(100ms); });
    while (ticks < before + 1) std::this_thread::sleep_for(1ms);
    EXPECT_GE(timer.mergedTicks(), 8);
    queue->sync([&] { timer.cancel(); });
}

TEST(SerialQueue, TimerHandleMayOutliveItsQueue) {
    SerialQueue::Timer timer;
    {
        SerialQueue queue("test.outlive");
        timer = queue.startTimer(1h, 1h, [] {});
    }
    timer.cancel(); // must not touch the queue that is gone
}

TEST(SerialQueue, RunOnResumesTheAwaitingCoroutineWithTheResultOrTheError) {
    auto queue = std::make_shared<SerialQueue>("test.runon");
    auto mainThread = std::this_thread::get_id();
    auto ranOn = TestSupport::blockOn(Platform::runOn(queue, [] { return std::this_thread::get_id(); }));
    EXPECT_NE(ranOn, mainThread);
    EXPECT_THROW(TestSupport::blockOn(Platform::runOn(queue, []() -> int { throw std::runtime_error("no"); })),
                 std::runtime_error);
}
