#include "CaptureEngine/Camera/CameraSessionBroker.h"

#include "tests/CaptureEngine/SyntheticCameraSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

using namespace CaptureEngine;
using Platform::MediaTime;
using TestSupport::SyntheticCameraSession;

namespace {

// Remembers the times of the frames that reached it; usable as the recorder sink and as a preview sink.
class FrameLog : public CameraPreviewSink {
public:
    void cameraPreviewFrame(const Platform::CameraFrame& frame) override { record(frame); }
    CameraFrameSink asSink() {
        return [this](const Platform::CameraFrame& frame) { record(frame); };
    }
    std::vector<int64_t> times() const {
        std::lock_guard guard(lock_);
        return times_;
    }

private:
    void record(const Platform::CameraFrame& frame) {
        std::lock_guard guard(lock_);
        times_.push_back(frame.hostTime.value());
    }
    mutable std::mutex lock_;
    std::vector<int64_t> times_;
};

MediaTime at(int64_t value) { return MediaTime(value, 1000); }

class CameraSessionBrokerTest : public testing::Test {
protected:
    CameraSessionBrokerTest() {
        auto control = std::make_unique<SyntheticCameraSession>();
        session = control.get();
        broker = std::make_unique<CameraSessionBroker>(std::move(control));
    }
    // Broker calls wait their turn on its queue, so one returning means every earlier reaction has run.
    void settle() { broker->setPreferredCamera(session->preferredDeviceID()); }

    SyntheticCameraSession* session;
    std::unique_ptr<CameraSessionBroker> broker;
};

} // namespace

TEST_F(CameraSessionBrokerTest, StartsForTheFirstConsumerStopsAfterTheLastAndCountsEachTokenOnce) {
    auto preview = broker->attachPreview();
    EXPECT_EQ(preview->kind(), CameraConsumerToken::Kind::preview);
    EXPECT_EQ(session->counts().starts, 1);
    EXPECT_TRUE(session->isRunning());

    broker->recordingFormat();
    FrameLog recorderLog;
    auto recorder = broker->acquireRecorder(recorderLog.asSink());
    EXPECT_EQ(recorder->kind(), CameraConsumerToken::Kind::recorder);
    EXPECT_EQ(session->counts().starts, 1); // already running

    broker->release(preview);
    broker->release(preview); // a second release must not take the recorder's share of the count
    EXPECT_FALSE(preview->isLive());
    EXPECT_TRUE(session->isRunning());
    EXPECT_EQ(session->counts().stops, 0);

    broker->release(recorder);
    EXPECT_FALSE(session->isRunning());
    EXPECT_EQ(session->counts().stops, 1);
    broker->release(recorder);
    broker->release(nullptr);
    EXPECT_EQ(session->counts().stops, 1);

    broker->attachPreview(); // the count is back at zero, so this is a rising edge again
    EXPECT_EQ(session->counts().starts, 2);
}

TEST_F(CameraSessionBrokerTest, ReleasingTheRecorderKeepsFramesFlowingToThePreview) {
    auto previewLog = std::make_shared<FrameLog>();
    auto preview = broker->attachPreview();
    broker->connectPreview(previewLog);
    session->produce(at(1)); // before the recorder: the preview's alone
    broker->recordingFormat();
    FrameLog recorderLog;
    auto recorder = broker->acquireRecorder(recorderLog.asSink());
    session->produce(at(2));
    broker->release(recorder);
    session->produce(at(3));
    EXPECT_EQ(recorderLog.times(), std::vector<int64_t>{2});
    EXPECT_EQ(previewLog->times(), (std::vector<int64_t>{1, 2, 3}));

    broker->disconnectPreview(previewLog);
    session->produce(at(4));
    EXPECT_EQ(previewLog->times().size(), 3u);
    broker->release(preview);
    EXPECT_FALSE(session->produce(at(5)));
}

TEST_F(CameraSessionBrokerTest, PreviewSinksAreNotConsumers) {
    broker->connectPreview(std::make_shared<FrameLog>());
    EXPECT_EQ(session->counts().starts, 0);
    EXPECT_FALSE(session->isRunning());
}

TEST_F(CameraSessionBrokerTest, AFailedAttachCountsNothing) {
    session->failPrepare(FacecamError::Kind::noCamera);
    try {
        broker->attachPreview();
        FAIL() << "attaching without a camera succeeded";
    } catch (const FacecamError& error) {
        EXPECT_EQ(error.kind(), FacecamError::Kind::noCamera);
        EXPECT_STREQ(error.what(), "no camera device available");
    }
    EXPECT_EQ(session->counts().starts, 0);

    session->failPrepare(std::nullopt);
    auto preview = broker->attachPreview();
    EXPECT_EQ(session->counts().starts, 1);
    broker->release(preview);
    EXPECT_EQ(session->counts().stops, 1); // had the failed attach counted, the session would still run
}

TEST_F(CameraSessionBrokerTest, RecoversAtMostThreeTimesUntilTheConsumersAreGone) {
    session->raiseRuntimeError(); // nobody uses the camera: nothing to recover
    settle();
    EXPECT_EQ(session->counts().recovers, 0);

    auto preview = broker->attachPreview();
    for (int i = 0; i < 5; ++i) session->raiseRuntimeError();
    settle();
    EXPECT_EQ(session->counts().recovers, CameraSessionBroker::maxRecoveryAttempts);

    broker->release(preview);
    preview = broker->attachPreview();
    for (int i = 0; i < 4; ++i) session->raiseRuntimeError();
    settle();
    EXPECT_EQ(session->counts().recovers, 2 * CameraSessionBroker::maxRecoveryAttempts);
}

TEST_F(CameraSessionBrokerTest, NoFrameStartedAfterTheRecorderReleaseReachesIt) {
    auto preview = broker->attachPreview();
    std::atomic<int64_t> produced = 0;
    std::atomic<bool> done = false;
    FrameLog recorderLog;
    broker->recordingFormat();
    auto recorder = broker->acquireRecorder(recorderLog.asSink());
    std::thread camera([&] {
        while (!done) session->produce(at(++produced));
    });
    while (recorderLog.times().size() < 100) std::this_thread::yield();
    broker->release(recorder);
    // Frames numbered up to here may have been on their way during the release; later ones started after it.
    int64_t lastBeforeRelease = produced;
    while (produced < lastBeforeRelease + 100) std::this_thread::yield();
    done = true;
    camera.join();
    std::vector<int64_t> received = recorderLog.times();
    EXPECT_LE(*std::max_element(received.begin(), received.end()), lastBeforeRelease);
}

TEST_F(CameraSessionBrokerTest, AnotherSessionTakesOverOnlyWhileNoOneHoldsTheCamera) {
    auto preview = broker->attachPreview();
    auto replacement = std::make_unique<SyntheticCameraSession>();
    SyntheticCameraSession* next = replacement.get();
    EXPECT_THROW(broker->replaceSession(std::move(replacement)), std::logic_error);
    EXPECT_TRUE(session->isRunning()); // the refused replacement changed nothing
    broker->release(preview);

    replacement = std::make_unique<SyntheticCameraSession>();
    next = replacement.get();
    broker->replaceSession(std::move(replacement));
    session = nullptr; // gone with the replacement
    auto again = broker->attachPreview();
    EXPECT_EQ(next->counts().starts, 1);
    next->raiseRuntimeError();                // the new session's failures reach the broker
    broker->setPreferredCamera(std::nullopt); // waits for the reaction queued before it
    EXPECT_EQ(next->counts().recovers, 1);
    broker->release(again);
}

// Work posted by the main thread runs in the order it was posted, before anything called after it: a disconnection
// posted after a connection runs after it, and a token posted back stops the camera as a release does.
TEST_F(CameraSessionBrokerTest, PostedWorkRunsInTheOrderItWasPosted) {
    auto preview = std::make_shared<FrameLog>();
    auto token = broker->attachPreview();
    broker->postConnectPreview(preview);
    settle();
    session->produce(at(1));
    broker->postDisconnectPreview(preview);
    broker->postConnectPreview(preview);
    broker->postDisconnectPreview(preview);
    settle();
    session->produce(at(2));
    EXPECT_EQ(preview->times(), (std::vector<int64_t>{1}));

    broker->postPreferredCamera("usb-desk");
    broker->postRelease(token);
    broker->postRelease(token); // a second time changes nothing
    broker->connectPreview(preview);
    EXPECT_EQ(session->preferredDeviceID(), "usb-desk");
    EXPECT_FALSE(session->isRunning());
    EXPECT_EQ(session->counts().stops, 1);
}
