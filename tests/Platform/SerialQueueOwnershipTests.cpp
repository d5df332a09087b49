#include "Platform/SerialQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using Platform::SerialQueue;

// Capture streams hand their queue to jobs that may outlive the stream, so a queue can die on its own thread.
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
