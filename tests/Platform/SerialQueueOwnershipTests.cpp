#include "Platform/foundation/SerialQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

using Platform::SerialQueue;

// Capture streams hand their queue to jobs that may outlive the stream, so a queue can die on its own thread.
TEST(SerialQueue, TheLastOwnerMayLetGoFromInsideAJob) {
    auto queue = std::make_shared<SerialQueue>("test.self");
    std::weak_ptr<SerialQueue> weak = queue;
    std::atomic<bool> laterJobRan = false;
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    queue->async([opened] { opened.wait(); });                // holds the queue until everything below is in place
    queue->async([keep = queue]() mutable { keep.reset(); }); // the last owner lets go here
    queue->async([&] { laterJobRan = true; });                // posted before the end: still runs
    queue.reset();
    gate.set_value();
    for (int i = 0; i < 2500 && !laterJobRan; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_TRUE(laterJobRan);
    EXPECT_TRUE(weak.expired()) << "the queue was gone before its last job ran";
}
