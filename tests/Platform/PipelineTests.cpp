#include "Platform/foundation/BoundedQueue.h"
#include "Platform/foundation/Pipeline.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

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
