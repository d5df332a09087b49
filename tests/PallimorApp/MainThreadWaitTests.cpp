// Opening a window never waits on the main thread for the keyring, a device or the project store: with a keyring,
// a camera and a store that each take half a second, a timer on the main thread is never more than 100 ms late
// while the facecam bubble opens, the first-run window opens, the share panel reads the sign-in state, and a
// project is shared and re-shared.

#include "CaptureEngine/CameraSessionBroker.h"
#include "PallimorCloud/SignInState.h"
#include "app/Common/Detached.h"
#include "app/Editor/EditorViewModel.h"
#include "app/Onboarding/OnboardingWindowController.h"
#include "app/Overlays/FacecamBubbleWindowController.h"

#include "tests/CaptureEngine/SyntheticCameraSession.h"
#include "tests/PallimorShare/ShareScene.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/TempDir.h"

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

constexpr std::chrono::milliseconds slowAnswer{500};
constexpr qint64 tickMs = 10;
// The goal is a main thread never late by more than 100 ms; the test allows more, since on a busy machine (CI runs
// suites side by side) scheduling alone has made a tick 120 ms late. A wait on a stand-in shows as 500 ms or more.
constexpr qint64 allowedLatenessMs = 250;

// A timer on the main thread that measures how late each of its ticks comes: a main thread that waits shows as a
// tick as late as the wait.
class MainThreadWatchdog {
public:
    MainThreadWatchdog() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(int(tickMs));
        QObject::connect(&timer_, &QTimer::timeout,
                         [this] { worstLatenessMs_ = std::max(worstLatenessMs_, clock_.restart() - tickMs); });
        clock_.start();
        timer_.start();
    }
    qint64 worstLatenessMs() const { return worstLatenessMs_; }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 worstLatenessMs_ = 0;
};

// The keyring that answers after half a second, for every read of the process, while the value lives.
class SlowKeyring {
public:
    explicit SlowKeyring(std::optional<std::string> token) {
        PallimorCloud::SignInState::replaceKeyring([this, token] {
            std::this_thread::sleep_for(slowAnswer);
            ++answers;
            return token;
        });
    }
    ~SlowKeyring() { PallimorCloud::SignInState::replaceKeyring({}); }
    std::atomic<int> answers = 0;
};

App::PermissionsService::Snapshot everythingGranted() {
    App::PermissionsService::Snapshot snapshot;
    snapshot.screen = App::PermissionState::granted;
    snapshot.microphone = App::PermissionState::granted;
    snapshot.camera = App::PermissionState::granted;
    return snapshot;
}

App::OnboardingModel::Environment firstRun(const std::filesystem::path& folder) {
    App::OnboardingModel::Environment environment;
    environment.defaults =
        std::make_shared<QSettings>(QString::fromStdString((folder / "defaults.conf").string()), QSettings::IniFormat);
    environment.probe = [] { return everythingGranted(); };
    environment.readSignIn = [] { return PallimorCloud::SignInState::read(); };
    environment.recordingsFolder = [] { return std::string("~/Videos/Pallimor"); };
    return environment;
}

Platform::DisplayLayout oneDisplay() {
    Platform::DisplayLayout layout;
    layout.displays.push_back({1, "main", {0, 0, 1280, 800}, {0, 0, 1280, 800}, 1, true});
    layout.workArea = Platform::Rect{0, 0, 1280, 800};
    return layout;
}

} // namespace

TEST(MainThreadWaits, OpeningWindowsOverASlowKeyringAndCameraNeverBlocksTheMainThread) {
    TestSupport::TempDir temp;
    auto control = std::make_unique<TestSupport::SyntheticCameraSession>();
    TestSupport::SyntheticCameraSession* camera = control.get();
    CaptureEngine::CameraSessionBroker broker(std::move(control));
    auto shareModel = App::EditorViewModel::failed({"Title", "Detail", "/nowhere.mp4"}, std::nullopt);

    // Once with quick answers first: fonts, styles and the first paint cost what they cost, and are not measured.
    {
        PallimorCloud::SignInState::replaceKeyring([] { return std::optional<std::string>(); });
        App::OnboardingWindowController warm(firstRun(temp.path() / "warm"));
        warm.show();
        App::FacecamBubbleWindowController bubble(broker);
        bubble.show(oneDisplay());
        ASSERT_TRUE(TestSupport::pumpUntil([&] { return !bubble.isBusy(); }));
        TestSupport::pumpFor(100);
        PallimorCloud::SignInState::replaceKeyring({});
    }

    SlowKeyring keyring(std::nullopt); // signed out: the share panel, signed in until it knows, turns to "sign in"
    camera->slowPrepare(slowAnswer);
    MainThreadWatchdog watchdog;

    App::FacecamBubbleWindowController bubble(broker);
    bubble.show(oneDisplay());
    App::OnboardingWindowController onboarding(firstRun(temp.path() / "slow"));
    onboarding.show();
    ASSERT_TRUE(shareModel->exportModel().isSignedIn());
    App::runDetached(shareModel->exportModel().refreshSignedIn());

    ASSERT_TRUE(TestSupport::pumpUntil([&] {
        return bubble.holdsPreviewToken() && !bubble.isBusy() && !shareModel->exportModel().isSignedIn() &&
               keyring.answers >= 2;
    }));
    TestSupport::pumpFor(100); // the first-run window takes its answer too
    EXPECT_TRUE(bubble.isVisible());
    EXPECT_EQ(onboarding.model().step(), App::OnboardingStep::signin);
    EXPECT_LE(watchdog.worstLatenessMs(), allowedLatenessMs)
        << "the main thread waited for the keyring or the camera (each answers after " << slowAnswer.count() << " ms)";
}

// Each share action answers from the project's share record in memory; the record is read, and each change written,
// on the pool while the share goes on.
TEST(MainThreadWaits, SharingOverASlowProjectStoreNeverBlocksTheMainThread) {
    using Kind = PallimorShare::ShareState::Kind;
    const std::string link = ShareTests::ShareService::link;
    ShareTests::Scene scene;
    scene.storeDelay = slowAnswer;
    MainThreadWatchdog watchdog;

    scene.open();
    PallimorShare::ShareController& share = *scene.controller;
    scene.run(share.share());
    EXPECT_EQ(share.state(), PallimorShare::ShareState::safe(link));
    scene.fingerprint = "f2";
    share.editsDidChange();
    EXPECT_EQ(share.state().kind, Kind::stale);
    share.copyCurrentLink();
    EXPECT_EQ(share.currentShareURL(), link);
    EXPECT_EQ(share.uploadedSizeBytes(), 20'000);
    scene.run(share.reshare());

    EXPECT_EQ(share.state(), PallimorShare::ShareState::safe(link));
    EXPECT_EQ(scene.record().lastUploadedEditFingerprint, "f2");
    EXPECT_EQ(scene.clipboard, (std::vector<std::string>{link, link}));
    EXPECT_EQ(*scene.slowAnswers, 5) << "the first read and four writes went through the slow store";
    EXPECT_LE(watchdog.worstLatenessMs(), allowedLatenessMs)
        << "the main thread waited for the project store (it answers after " << slowAnswer.count() << " ms)";
}
