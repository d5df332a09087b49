#include "Platform/foundation/BoundedQueue.h"
#include "Platform/foundation/Pipeline.h"
#include "Platform/foundation/ReorderingQueue.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// A producer stuck on a full queue and a consumer stuck on an empty one: only the pipeline can release them.
void startStuckStages(Platform::Pipeline& pipeline, Platform::BoundedQueue<int>& full,
                      Platform::BoundedQueue<int>& empty) {
    pipeline.onFailure([&] {
        full.abort();
        empty.abort();
    });
    full.push(0);
    pipeline.start("stuck.push", [&] {
        while (full.push(1)) {
        }
    });
    pipeline.startWorkers(
        "stuck.pop", 2, [&](int) { EXPECT_FALSE(empty.pop()); }, [] { ADD_FAILURE() << "the workers all returned"; });
}

} // namespace

TEST(Pipeline, TheFirstFailureReleasesEveryStageAndIsRethrown) {
    Platform::BoundedQueue<int> full(1), empty(1);
    Platform::Pipeline pipeline;
    startStuckStages(pipeline, full, empty);
    pipeline.start("fails", [] { throw std::runtime_error("first"); });
    pipeline.start("fails.later", [&] {
        while (!pipeline.failed()) std::this_thread::yield();
        throw std::runtime_error("second");
    });
    try {
        pipeline.finish();
        ADD_FAILURE() << "the failure was lost";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "first");
    }
}

TEST(Pipeline, AbandonedStagesAreStoppedWhenItDies) {
    Platform::BoundedQueue<int> full(1), empty(1);
    std::optional<Platform::Pipeline> pipeline(std::in_place);
    startStuckStages(*pipeline, full, empty);
    pipeline.reset(); // returns only once every stage has
    SUCCEED();
}

TEST(Pipeline, WorkersCloseTheirQueueAfterTheLastOfThem) {
    Platform::BoundedQueue<int> results(16);
    Platform::Pipeline pipeline;
    pipeline.startWorkers(
        "adds", 4, [&](int number) { results.push(number); }, [&] { results.close(); });
    int sum = 0;
    while (auto value = results.pop()) sum += *value;
    pipeline.finish();
    EXPECT_EQ(sum, 0 + 1 + 2 + 3);
}

TEST(Pipeline, AReorderingQueueHandsItemsOnInStreamOrderUntilClosed) {
    Platform::ReorderingQueue<int> ordered(4);
    for (int position : {2, 0, 3, 1}) ordered.push(position, position * 10);
    ordered.close();
    std::vector<int> taken;
    while (auto item = ordered.pop()) taken.push_back(*item);
    EXPECT_EQ(taken, (std::vector<int>{0, 10, 20, 30}));
}

TEST(Pipeline, AbortingAReorderingQueueReleasesAWorkerWaitingAhead) {
    Platform::ReorderingQueue<int> ordered(2);
    std::thread ahead([&] { EXPECT_FALSE(ordered.push(5, 50)); });
    ordered.abort();
    ahead.join();
    EXPECT_FALSE(ordered.pop());
}
