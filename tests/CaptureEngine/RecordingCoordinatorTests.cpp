#include "CaptureEngine/Coordinator/RecordingCoordinator.h"

#include "FakeScreenCapturer.h"
#include "Platform/foundation/HostClock.h"
#include "tests/support/BlockOn.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <QThread>

#include <fstream>
#include <ostream>
#include <thread>

namespace CaptureEngine {
void PrintTo(const RecordingCoordinator::Outcome& outcome, std::ostream* out) {
    if (auto* c = outcome.as<RecordingCoordinator::Outcome::Completed>())
        *out << "completed(" << c->artifacts.screenVideo << ")";
    if (auto* f = outcome.as<RecordingCoordinator::Outcome::SessionFailed>())
        *out << "sessionFailed(" << f->reason << ", " << failureCauseName(f->cause) << ")";
    if (auto* f = outcome.as<RecordingCoordinator::Outcome::FailedToStart>())
        *out << "failedToStart(" << f->reason << ")";
    if (outcome.as<RecordingCoordinator::Outcome::Discarded>()) *out << "discarded";
}
} // namespace CaptureEngine

namespace {

using CaptureEngine::RecordingCoordinator;
using Outcome = RecordingCoordinator::Outcome;
using Phase = RecordingCoordinator::Phase;
using TestSupport::blockOn;
using TestSupport::CaptureScript;
using TestSupport::pumpUntil;

constexpr double longTake = 86'400;

struct Take {
    TestSupport::TempDir folder;
    CaptureScript script;
    RecordingCoordinator coordinator{TestSupport::fakeFactory(&script), &Platform::HostClock::now};
    std::vector<Phase> phases;
    QObject observerContext;

    Take() {
        coordinator.observePhase(&observerContext, [this](Phase phase) { phases.push_back(phase); });
    }
    RecordingCoordinator::Request request(double duration = longTake) const {
        return {folder / "take.mp4", duration, std::nullopt};
    }
    // The take's screen video and companions, as a capturer would have left them.
    void writeTakeFiles() const {
        for (const char* name : {"take.mp4", "take.cursor.json", "take.facecam.mov", "take.recording"})
            std::ofstream(folder / name) << "x";
    }
    std::vector<std::string> filesLeft() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    Outcome completedTake() const { return {Outcome::Completed{script.artifactsFor(request().captureOptions())}}; }
    void reportFailureFromAnotherThread(std::string text) {
        auto report = script.onFailure;
        std::thread([report, text] { report(std::make_exception_ptr(std::runtime_error(text))); }).join();
    }
};

void detach(QCoro::Task<void>) {}

TEST(RecordingCoordinator, RefusesASecondTakeInEveryBusyStateAndLeavesTheFirstAlone) {
    enum class Busy { starting, recording, paused, stopping };
    for (Busy busy : {Busy::starting, Busy::recording, Busy::paused, Busy::stopping}) {
        SCOPED_TRACE(int(busy));
        Take take;
        if (busy == Busy::starting) take.script.startGate.close();
        auto first = take.coordinator.record(take.request());
        if (busy == Busy::paused) take.coordinator.pause();
        if (busy == Busy::stopping) {
            take.script.stopGate.close();
            detach(take.coordinator.stop());
        }
        const Phase before = take.coordinator.phase();

        auto second = take.coordinator.record(take.request());
        ASSERT_TRUE(second.isReady());
        EXPECT_EQ(blockOn(std::move(second)), (Outcome{Outcome::FailedToStart{"a recording is already in progress"}}));
        EXPECT_EQ(take.coordinator.phase(), before);
        EXPECT_EQ(take.script.made, 1);

        take.script.startGate.open();
        if (busy == Busy::starting) {
            ASSERT_TRUE(pumpUntil([&] { return take.coordinator.phase() == Phase::recording; }));
        }
        take.script.stopGate.open();
        blockOn(take.coordinator.stop());
        EXPECT_EQ(blockOn(std::move(first)), take.completedTake());
        EXPECT_EQ(take.script.stops, 1);
    }
}

TEST(RecordingCoordinator, LengthLimitEndsTheTakeAndDiesWithIt) {
    {
        SCOPED_TRACE("duration 0 settles as soon as the take records");
        Take take;
        EXPECT_EQ(blockOn(take.coordinator.record(take.request(0))), take.completedTake());
        EXPECT_EQ(take.phases, (std::vector{Phase::idle, Phase::recording, Phase::stopping, Phase::idle}));
    }
    {
        SCOPED_TRACE("a short limit runs on while paused");
        Take take;
        auto recording = take.coordinator.record(take.request(0.05));
        take.coordinator.pause();
        EXPECT_EQ(blockOn(std::move(recording)), take.completedTake());
    }
    {
        SCOPED_TRACE("the limit of a stopped take never ends the next one");
        Take take;
        auto first = take.coordinator.record(take.request(0.1));
        blockOn(take.coordinator.stop());
        EXPECT_EQ(blockOn(std::move(first)), take.completedTake());
        auto second = take.coordinator.record(take.request());
        QDeadlineTimer pastFirstLimit(300);
        pumpUntil([&] { return pastFirstLimit.hasExpired(); });
        EXPECT_EQ(take.coordinator.phase(), Phase::recording);
        EXPECT_EQ(take.script.stops, 1);
        blockOn(take.coordinator.stop());
        EXPECT_EQ(blockOn(std::move(second)), take.completedTake());
    }
}

TEST(RecordingCoordinator, StopAndDiscardSettleOnceWhicheverComesFirst) {
    enum class Call { none, stop, discard };
    struct Case {
        const char* name;
        Call first;
        Call second; // arrives while the first is settling
        bool expectDiscarded;
    };
    const Case cases[] = {
        {"discard deletes the take's files", Call::discard, Call::none, true},
        {"discard during a stop: completed, nothing deleted", Call::stop, Call::discard, false},
        {"stop during a discard: discarded, files deleted", Call::discard, Call::stop, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Take take;
        take.writeTakeFiles();
        std::ofstream(take.folder / "other.mp4") << "x";
        auto call = [&take](Call which) {
            return which == Call::discard ? take.coordinator.discard() : take.coordinator.stop();
        };
        auto recording = take.coordinator.record(take.request());
        take.script.stopGate.close();
        auto first = call(c.first);
        EXPECT_EQ(take.coordinator.phase(), Phase::stopping);
        if (c.second != Call::none) {
            auto second = call(c.second);
            EXPECT_TRUE(second.isReady()) << "a call that arrives while stopping returns at once";
        }
        take.script.stopGate.open();
        blockOn(std::move(first));

        Outcome outcome = blockOn(std::move(recording));
        EXPECT_EQ(take.script.stops, 1);
        if (c.expectDiscarded) {
            EXPECT_EQ(outcome, Outcome{Outcome::Discarded{}});
            EXPECT_EQ(take.filesLeft(), std::vector<std::string>{"other.mp4"});
        } else {
            EXPECT_EQ(outcome, take.completedTake());
            EXPECT_EQ(take.filesLeft().size(), 5u);
        }
        EXPECT_EQ(take.coordinator.phase(), Phase::idle);
    }
}

TEST(RecordingCoordinator, StopAndDiscardBeforeTheTakeRecordsDoNothing) {
    Take take;
    take.writeTakeFiles();
    take.script.startGate.close();
    auto recording = take.coordinator.record(take.request());
    blockOn(take.coordinator.stop());
    blockOn(take.coordinator.discard());
    take.script.startGate.open();
    ASSERT_TRUE(pumpUntil([&] { return take.coordinator.phase() == Phase::recording; }));
    EXPECT_EQ(take.script.stops, 0);
    blockOn(take.coordinator.stop());
    EXPECT_EQ(blockOn(std::move(recording)), take.completedTake());
    EXPECT_EQ(take.filesLeft().size(), 4u);
}

// The coordinator deletes nothing itself; a capturer whose start failed is told to abandon its take.
TEST(RecordingCoordinator, FailedStartsPublishNothingAndAbandonTheCapturersTake) {
    struct Case {
        const char* name;
        std::string factoryError;
        std::string startError;
    };
    const Case cases[] = {
        {"factory throws", "output file already exists: /x.mp4", ""},
        {"start throws", "", "no display to capture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Take take;
        take.writeTakeFiles();
        take.script.factoryError = c.factoryError;
        take.script.startError = c.startError;
        Outcome outcome = blockOn(take.coordinator.record(take.request()));
        EXPECT_EQ(outcome, (Outcome{Outcome::FailedToStart{c.factoryError + c.startError}}));
        EXPECT_EQ(take.phases, std::vector{Phase::idle});
        EXPECT_EQ(take.filesLeft().size(), 4u);
        EXPECT_EQ(take.script.abandons, c.startError.empty() ? 0 : 1);
        EXPECT_EQ(take.script.stops, 0);
        // The coordinator is free for the next take.
        take.script.factoryError.clear();
        take.script.startError.clear();
        EXPECT_EQ(blockOn(take.coordinator.record(take.request(0))), take.completedTake());
    }
}

TEST(RecordingCoordinator, CaptureFailuresSettleAsSessionFailed) {
    enum class When { recording, paused, starting, stopping };
    struct Case {
        const char* name;
        When when;
        std::string stopError;
        std::string expectedReason;
    };
    const Case cases[] = {
        {"failure while recording", When::recording, "", "stream stopped"},
        {"failure while paused", When::paused, "", "stream stopped"},
        {"failure wins over a stop error", When::recording, "writer broke", "stream stopped"},
        {"failure while starting settles once recording", When::starting, "", "stream stopped"},
        {"a second failure while stopping is ignored", When::stopping, "", "stream stopped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Take take;
        take.script.stopError = c.stopError;
        if (c.when == When::starting)
            take.script.duringStart = [&take] { take.reportFailureFromAnotherThread("stream stopped"); };
        take.script.startGate.close();
        // A limit, so that a failure that is lost ends the take as completed rather than never.
        auto recording = take.coordinator.record(take.request(3));
        // Let the failure posted during start arrive while the take is still starting.
        QCoreApplication::processEvents();
        take.script.startGate.open();
        ASSERT_TRUE(pumpUntil([&] { return take.phases.size() > 1; })); // the take has recorded
        if (c.when == When::paused) take.coordinator.pause();
        if (c.when == When::stopping) take.script.stopGate.close();
        if (c.when != When::starting) take.reportFailureFromAnotherThread("stream stopped");
        if (c.when == When::stopping) {
            ASSERT_TRUE(pumpUntil([&] { return take.coordinator.phase() == Phase::stopping; }));
            take.reportFailureFromAnotherThread("second failure");
            QCoreApplication::processEvents();
            take.script.stopGate.open();
        }

        Outcome outcome = blockOn(std::move(recording));
        auto* failed = outcome.as<Outcome::SessionFailed>();
        ASSERT_NE(failed, nullptr);
        EXPECT_EQ(failed->reason, c.expectedReason);
        EXPECT_EQ(failed->salvaged, take.script.artifactsFor(take.request().captureOptions()));
        auto expectedCause =
            CaptureEngine::DiskPressure::classify(CaptureEngine::DiskPressure::availableBytes(take.folder.path()));
        EXPECT_EQ(failed->cause, expectedCause);
        EXPECT_EQ(take.script.stops, 1);
        EXPECT_EQ(take.phases[1], Phase::recording);
        EXPECT_EQ(take.phases.back(), Phase::idle);
    }
}

TEST(RecordingCoordinator, StopErrorAndLateFailures) {
    {
        SCOPED_TRACE("a stop error alone");
        Take take;
        take.script.stopError = "writer broke";
        auto recording = take.coordinator.record(take.request());
        blockOn(take.coordinator.stop());
        auto outcome = blockOn(std::move(recording));
        ASSERT_NE(outcome.as<Outcome::SessionFailed>(), nullptr);
        EXPECT_EQ(outcome.as<Outcome::SessionFailed>()->reason, "stop failed: writer broke");
    }
    {
        SCOPED_TRACE("a late failure of an ended take never reaches the next one");
        Take take;
        EXPECT_EQ(blockOn(take.coordinator.record(take.request(0))), take.completedTake());
        auto lateReport = take.script.onFailure;
        take.script.startGate.close();
        auto next = take.coordinator.record(take.request());
        lateReport(std::make_exception_ptr(std::runtime_error("old take")));
        QCoreApplication::processEvents();
        take.script.startGate.open();
        ASSERT_TRUE(pumpUntil([&] { return take.coordinator.phase() == Phase::recording; }));
        QCoreApplication::processEvents();
        EXPECT_EQ(take.coordinator.phase(), Phase::recording);
        blockOn(take.coordinator.stop());
        EXPECT_EQ(blockOn(std::move(next)), take.completedTake());
    }
}

TEST(RecordingCoordinator, ObserversSeeTheCurrentPhaseFirstThenEveryChange) {
    Take take;
    auto recording = take.coordinator.record(take.request());
    std::vector<Phase> late;
    QObject lateContext;
    take.coordinator.observePhase(&lateContext, [&late](Phase phase) { late.push_back(phase); });
    take.coordinator.resume(); // not paused: nothing
    take.coordinator.pause();
    take.coordinator.pause(); // already paused: nothing
    take.coordinator.resume();
    blockOn(take.coordinator.stop());
    blockOn(std::move(recording));
    take.coordinator.pause(); // idle: nothing

    EXPECT_EQ(take.phases, (std::vector{Phase::idle, Phase::recording, Phase::paused, Phase::recording, Phase::stopping,
                                        Phase::idle}));
    EXPECT_EQ(late, (std::vector{Phase::recording, Phase::paused, Phase::recording, Phase::stopping, Phase::idle}));
}

TEST(RecordingCoordinator, ElapsedSecondsLeavesOutPausesAndIsZeroOutsideATake) {
    Take take;
    EXPECT_EQ(take.coordinator.elapsedSeconds(), 0);
    auto recording = take.coordinator.record(take.request());
    QThread::msleep(30);
    double beforePause = take.coordinator.elapsedSeconds();
    EXPECT_GE(beforePause, 0.03);
    take.coordinator.pause();
    double atPause = take.coordinator.elapsedSeconds();
    QThread::msleep(50);
    EXPECT_NEAR(take.coordinator.elapsedSeconds(), atPause, 0.002);
    auto resumedAt = Platform::HostClock::now();
    take.coordinator.resume();
    QThread::msleep(20);
    double afterResume = take.coordinator.elapsedSeconds();
    double sinceResume = (Platform::HostClock::now() - resumedAt).seconds();
    EXPECT_GE(afterResume - atPause, 0.02);
    EXPECT_LE(afterResume - atPause, sinceResume) << "the 50 ms pause is left out";

    take.script.stopGate.close();
    auto stopping = take.coordinator.stop();
    EXPECT_EQ(take.coordinator.elapsedSeconds(), 0);
    take.script.stopGate.open();
    blockOn(std::move(stopping));
    blockOn(std::move(recording));
    EXPECT_EQ(take.coordinator.elapsedSeconds(), 0);
}

TEST(RecordingCoordinator, RequestReachesTheCapturerFieldForField) {
    Take take;
    auto request = take.request(0);
    request.displayID = 7;
    request.area = CaptureEngine::CaptureArea{1, 2, 30, 40};
    request.windowID = 9;
    request.mic = true;
    request.micDeviceID = "mic-1";
    request.systemAudio = true;
    request.facecam = true;
    request.telemetry = false;
    request.frameRate = 24;
    request.resolution = CaptureEngine::CaptureResolution::p1080;
    blockOn(take.coordinator.record(request));
    // One record end to end: whatever option the request carries, the capturer gets.
    EXPECT_EQ(take.script.lastOptions, request.captureOptions());
    EXPECT_EQ(take.script.lastOptions.frameRate, 24);
}

} // namespace
