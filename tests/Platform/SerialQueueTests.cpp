#include "Platform/SerialQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

using Platform::SerialQueue;

TEST(SerialQueue, RunsJobsInOrderOnOneThreadAndDrainsThemBeforeItDies) {
    std::vector<int> order;
    std::thread::id worker;
    bool sameThread = true;
    {
        SerialQueue queue("test.order");
        for (int i = 0; i < 100; ++i) {
            queue.async([&, i] {
                if (i == 0) worker = std::this_thread::get_id();
                sameThread = sameThread && std::this_thread::get_id() == worker;
                order.push_back(i);
            });
        }
    } // the destructor waits for every posted job
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(order[size_t(i)], i);
    EXPECT_TRUE(sameThread);
    EXPECT_NE(worker, std::this_thread::get_id());
}

TEST(SerialQueue, SyncReturnsTheValueRethrowsTheErrorAndRunsInlineFromTheQueue) {
    SerialQueue queue("test.sync");
    EXPECT_EQ(queue.sync([] { return 42; }), 42);
    EXPECT_THROW(queue.sync([]() -> int { throw std::runtime_error("no"); }), std::runtime_error);
    // A job that asks its own queue for a value would wait for itself forever if it were queued.
    int inner = queue.sync([&] {
        EXPECT_TRUE(queue.isCurrent());
        return queue.sync([] { return 7; });
    });
    EXPECT_EQ(inner, 7);
    EXPECT_FALSE(queue.isCurrent());
}

TEST(SerialQueue, TheLastOwnerMayLetGoFromInsideAJob) {
    auto queue = std::make_shared<SerialQueue>("test.self");
    std::atomic<bool> laterJobRan = false;
    std::atomic<bool> done = false;
    std::weak_ptr<SerialQueue> weak = queue;
    queue->async([&, keep = queue]() mutable {
        weak.lock()->async([&] {
            laterJobRan = true;
            done = true;
        });
        keep.reset(); // not the last owner yet
    });
    queue->async([&, keep = std::move(queue)]() mutable { keep.reset(); }); // now it is: destroyed on its thread
    for (int i = 0; i < 500 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_TRUE(laterJobRan) << "jobs posted before the end still run";
    EXPECT_TRUE(weak.expired());
}
