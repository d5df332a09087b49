#include "Editor/Session/ProjectAutosave.h"

#include "Editor/Project/ProjectStore.h"
#include "Platform/foundation/TextFormat.h"
#include "tests/support/BlockOn.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/TempDir.h"

#include <QCoroFuture>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>

using namespace Editor;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Status = ProjectAutosaveStatus;
using TestSupport::pumpFor;
using TestSupport::pumpUntil;

namespace {

// What the fake save handler saw, and how it behaves: it can hold each save until released and can fail.
struct SaveLog {
    std::vector<ProjectAutosaveSnapshot> saved; // in the order the saves finished
    std::vector<Clock::time_point> savedAt;
    int started = 0;
    bool holdSaves = false;
    std::vector<std::shared_ptr<QPromise<void>>> held;
    std::optional<std::string> failWith;

    void releaseOne() {
        auto gate = held.front();
        held.erase(held.begin());
        gate->finish();
    }
};

QCoro::Task<void> fakeSave(std::shared_ptr<SaveLog> log, ProjectAutosaveSnapshot snapshot) {
    ++log->started;
    if (log->holdSaves) {
        auto gate = std::make_shared<QPromise<void>>();
        gate->start();
        log->held.push_back(gate);
        QFuture<void> released = gate->future();
        co_await released;
    }
    if (log->failWith) throw std::runtime_error(*log->failWith);
    log->saved.push_back(std::move(snapshot));
    log->savedAt.push_back(Clock::now());
}

ProjectAutosaveSnapshot snapshot(int marker, std::string projectId = "P") {
    ProjectEditorState state;
    state.timelineEdits.clipSplitTimes = std::vector<double>{double(marker)};
    return {std::move(projectId), state};
}

struct AutosaveFixture : testing::Test {
    std::shared_ptr<SaveLog> log = std::make_shared<SaveLog>();
    std::vector<Status> statuses;
    std::vector<Status> signalled;

    std::unique_ptr<ProjectAutosaveCoordinator> make(std::chrono::nanoseconds debounce) {
        auto coordinator = std::make_unique<ProjectAutosaveCoordinator>(
            debounce, [log = log](ProjectAutosaveSnapshot s) { return fakeSave(log, std::move(s)); },
            [this](Status status) { statuses.push_back(status); });
        QObject::connect(coordinator.get(), &ProjectAutosaveCoordinator::statusChanged, coordinator.get(),
                         [this](const Status& status) { signalled.push_back(status); });
        return coordinator;
    }
};

} // namespace

// The 0.8 s debounce (long enough that a drag saves once, short enough that a crash loses little) with edits
// 0.5 s apart, scaled down: nothing is saved while edits keep coming,
// then the last state once, a whole interval after the last edit.
TEST_F(AutosaveFixture, EditsCloserThanTheDebounceSaveOnceTheLastStateAfterTheInterval) {
    constexpr auto debounce = 300ms;
    auto autosave = make(debounce);
    Clock::time_point lastSchedule;
    for (int marker = 1; marker <= 4; ++marker) {
        EXPECT_TRUE(log->saved.empty()) << "saved before edits paused";
        autosave->schedule(snapshot(marker));
        lastSchedule = Clock::now();
        if (marker < 4) pumpFor(50);
    }
    ASSERT_TRUE(pumpUntil([&] { return !log->saved.empty(); }));
    pumpFor(50);

    ASSERT_EQ(log->saved, std::vector<ProjectAutosaveSnapshot>{snapshot(4)});
    EXPECT_GE(log->savedAt[0] - lastSchedule, debounce - 2ms);
    EXPECT_LT(log->savedAt[0] - lastSchedule, debounce + 2s);
    EXPECT_EQ(statuses, (std::vector<Status>{Status::saving(), Status::saved()}));
    EXPECT_EQ(signalled, statuses);
    EXPECT_EQ(autosave->status(), Status::saved());
}

TEST_F(AutosaveFixture, AnEditUndoneWithinTheIntervalSavesNothing) {
    auto autosave = make(100ms);
    autosave->markSaved(snapshot(1)); // the project as opened
    autosave->schedule(snapshot(1));
    autosave->schedule(snapshot(2));
    autosave->schedule(snapshot(1));
    pumpFor(300);
    EXPECT_EQ(log->started, 0);
    EXPECT_TRUE(statuses.empty());

    autosave->schedule(std::nullopt);
    pumpFor(200);
    EXPECT_EQ(log->started, 0);
    EXPECT_TRUE(TestSupport::blockOn(autosave->flush(std::nullopt)));
    EXPECT_EQ(log->started, 0) << "a flush with nothing changed saves nothing";
    EXPECT_TRUE(statuses.empty());
}

TEST_F(AutosaveFixture, AnEditDuringASaveIsSavedRightAfterItWithoutAnotherInterval) {
    auto autosave = make(10s); // a timer would never fire within the test
    log->holdSaves = true;
    auto flushing = autosave->flush(snapshot(1));
    ASSERT_EQ(log->held.size(), 1u);
    autosave->schedule(snapshot(2));
    autosave->schedule(snapshot(3));

    log->holdSaves = false;
    log->releaseOne();
    EXPECT_TRUE(TestSupport::blockOn(std::move(flushing)));
    EXPECT_EQ(log->saved, (std::vector<ProjectAutosaveSnapshot>{snapshot(1), snapshot(3)}));
    EXPECT_EQ(statuses, (std::vector<Status>{Status::saving(), Status::saved(), Status::saving(), Status::saved()}));
    EXPECT_FALSE(autosave->isSaving());
}

TEST_F(AutosaveFixture, FlushesDuringASaveWaitForTheSaveOfTheNewestState) {
    auto autosave = make(10s);
    log->holdSaves = true;
    auto first = autosave->flush(snapshot(1));
    auto second = autosave->flush(snapshot(2));
    auto third = autosave->flush(std::nullopt);
    EXPECT_FALSE(second.isReady());
    EXPECT_FALSE(third.isReady());

    log->releaseOne();
    ASSERT_TRUE(pumpUntil([&] { return log->held.size() == 1; }));
    EXPECT_FALSE(second.isReady()) << "woken before the newest state was saved";
    log->releaseOne();
    EXPECT_TRUE(TestSupport::blockOn(std::move(second)));
    EXPECT_TRUE(TestSupport::blockOn(std::move(third)));
    EXPECT_TRUE(TestSupport::blockOn(std::move(first)));
    EXPECT_EQ(log->saved, (std::vector<ProjectAutosaveSnapshot>{snapshot(1), snapshot(2)}));
}

// The saved state stays the one that was in flight; only a later schedule or flush brings back the older one.
TEST_F(AutosaveFixture, TheLastSavedStateArrivingDuringAnotherSaveSchedulesNothing) {
    auto autosave = make(50ms);
    EXPECT_TRUE(TestSupport::blockOn(autosave->flush(snapshot(1))));
    log->holdSaves = true;
    auto saving = autosave->flush(snapshot(2));
    autosave->schedule(snapshot(1));
    log->holdSaves = false;
    log->releaseOne();
    EXPECT_FALSE(TestSupport::blockOn(std::move(saving))) << "the newest state (1) is not the saved one (2)";
    pumpFor(200);
    EXPECT_EQ(log->saved, (std::vector<ProjectAutosaveSnapshot>{snapshot(1), snapshot(2)}));

    EXPECT_TRUE(TestSupport::blockOn(autosave->flush(std::nullopt)));
    EXPECT_EQ(log->saved.back(), snapshot(1));
}

TEST_F(AutosaveFixture, AFailedSaveReportsFailedAndTheNextDifferentStateIsSaved) {
    auto autosave = make(20ms);
    log->failWith = "the disk is full";
    EXPECT_FALSE(TestSupport::blockOn(autosave->flush(snapshot(1))));
    EXPECT_EQ(autosave->status(), Status::failed("the disk is full"));
    EXPECT_EQ(statuses, (std::vector<Status>{Status::saving(), Status::failed("the disk is full")}));

    log->failWith.reset();
    autosave->schedule(snapshot(2));
    ASSERT_TRUE(pumpUntil([&] { return !log->saved.empty(); }));
    EXPECT_EQ(log->saved, std::vector<ProjectAutosaveSnapshot>{snapshot(2)});
    EXPECT_EQ(autosave->status(), Status::saved());
    EXPECT_TRUE(TestSupport::blockOn(autosave->flush(std::nullopt)));
}

TEST_F(AutosaveFixture, WithoutASaveHandlerNothingIsSavedOrReported) {
    ProjectAutosaveCoordinator autosave(10ms);
    autosave.schedule(snapshot(1));
    pumpFor(50);
    EXPECT_FALSE(TestSupport::blockOn(autosave.flush(std::nullopt)));
    EXPECT_EQ(autosave.status(), std::nullopt);

    autosave.installHandlers([log = log](ProjectAutosaveSnapshot s) { return fakeSave(log, std::move(s)); },
                             [this](Status status) { statuses.push_back(status); });
    EXPECT_TRUE(TestSupport::blockOn(autosave.flush(std::nullopt)));
    EXPECT_EQ(log->saved, std::vector<ProjectAutosaveSnapshot>{snapshot(1)});
}

TEST_F(AutosaveFixture, AFlushOutlivingItsCoordinatorReturnsFalse) {
    auto autosave = make(10s);
    log->holdSaves = true;
    auto first = autosave->flush(snapshot(1));
    auto waiting = autosave->flush(snapshot(2));
    autosave.reset();
    log->releaseOne();
    EXPECT_FALSE(TestSupport::blockOn(std::move(waiting)));
    EXPECT_FALSE(TestSupport::blockOn(std::move(first)));
}

// The store's refusal to write a project it cannot read must reach the window as a failure, not as "saved".
TEST(ProjectAutosaveWithStore, AProjectWithoutADocumentFailsToSaveAndAFlushSaysSo) {
    TestSupport::TempDir temp;
    ProjectStore store(temp / "projects");
    std::string existing = Platform::newUuidString();
    store.create({"/videos/R.mp4", std::nullopt, std::nullopt, std::nullopt, std::nullopt}, existing, "R",
                 "2025-01-31T09:05:00Z", "2025-01-31T09:05:00Z", std::nullopt);
    ProjectAutosaveCoordinator autosave(20ms, [store](ProjectAutosaveSnapshot s) {
        return ProjectStore::writeEditorStateInPool(store, std::move(s.editorState), std::move(s.projectId));
    });

    EXPECT_FALSE(TestSupport::blockOn(autosave.flush(snapshot(1, Platform::newUuidString()))));
    ASSERT_TRUE(autosave.status().has_value());
    EXPECT_EQ(autosave.status()->kind, Status::Kind::failed);
    EXPECT_EQ(autosave.status()->failure, ProjectStore::StoreError::unknownProject("").what());

    EXPECT_TRUE(TestSupport::blockOn(autosave.flush(snapshot(2, existing))));
    EXPECT_EQ(autosave.status(), Status::saved());
    ProjectStore::ProjectListItem item = store.projects().at(0);
    EXPECT_NE(item.updatedAt, "2025-01-31T09:05:00Z");
}
