// Nothing the application does on the main thread waits there for the keyring, a device or the project store: with a
// keyring, a camera and a store that each take seconds to answer, a timer on the main thread is never later, by most
// of an answer, than a timer on a thread that waits for nothing, while the facecam bubble opens, the first-run window
// opens, the share panel reads the sign-in state, a project is shared and re-shared, the popover opens and closes with
// its camera picture, and a project is opened while a write holds the store. Alerts wait for their answer without an
// event loop of their own.

#include "CaptureEngine/Camera/CameraSessionBroker.h"
#include "Editor/Project/ProjectStore.h"
#include "PallimorCloud/Account/SignInState.h"
#include "Platform/foundation/TextFormat.h"
#include "app/Common/Detached.h"
#include "app/Editor/Model/EditorViewModel.h"
#include "app/Onboarding/OnboardingWindowController.h"
#include "app/Overlays/FacecamBubbleWindowController.h"
#include "app/Popover/PopoverView.h"
#include "app/Recorder/PopoverContent.h"
#include "app/Recorder/RecorderModel.h"

#include "tests/CaptureEngine/SlowCameraSession.h"
#include "tests/CaptureEngine/SyntheticCameraSession.h"
#include "tests/PallimorApp/RecorderBench.h"
#include "tests/PallimorShare/ShareScene.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/TempDir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace {

std::atomic<int> fsyncDelayMs = 0;
std::atomic<int> slowFsyncs = 0;

} // namespace

// Every fsync of this test program comes here first, so that a test can play a slow disk (`SlowDisk`); the system's
// own fsync then does the work.
extern "C" int fsync(int fd) {
    using Fsync = int (*)(int);
    static const auto system = reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fsync"));
    if (const int delay = fsyncDelayMs.load()) {
        ++slowFsyncs;
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    }
    return system(fd);
}

namespace {

constexpr std::chrono::milliseconds slowAnswer{2000};
constexpr qint64 tickMs = 10;
// The popover's camera picture goes through several camera operations one after another; at 2 s each the preview's
// own patience with a camera that sends nothing runs out, so its stand-in answers after 1 s.
constexpr std::chrono::milliseconds slowCameraAnswer{1000};

// A timer on the main thread that measures how late each of its ticks comes: a main thread that waits shows as a
// tick as late as the wait. Beside it, over the same time, a thread that waits for nothing measures how late a busy
// machine makes a tick by itself (CI runs suites side by side on two cores, where ticks have come 720 ms late with
// nothing waiting): a wait for a stand-in shows as the main thread's lateness exceeding that reference by most of
// the stand-in's answer.
class MainThreadWatchdog {
public:
    MainThreadWatchdog() : reference_([this](std::stop_token stop) { measureReference(stop); }) {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(int(tickMs));
        QObject::connect(&timer_, &QTimer::timeout,
                         [this] { worstLatenessMs_ = std::max(worstLatenessMs_, clock_.restart() - tickMs); });
        clock_.start();
        timer_.start();
    }

    qint64 worstLatenessMs() const { return worstLatenessMs_; }
    qint64 referenceLatenessMs() const { return referenceLatenessMs_; }
    // What the main thread's worst lateness may reach when it never waited for a stand-in answering after `answer`.
    qint64 allowedLatenessMs(std::chrono::milliseconds answer) const {
        return referenceLatenessMs_ + answer.count() * 3 / 4;
    }

private:
    void measureReference(const std::stop_token& stop) {
        auto last = std::chrono::steady_clock::now();
        while (!stop.stop_requested()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(tickMs));
            const auto now = std::chrono::steady_clock::now();
            const qint64 late = std::chrono::duration_cast<std::chrono::milliseconds>(now - last).count() - tickMs;
            referenceLatenessMs_ = std::max<qint64>(referenceLatenessMs_, late);
            last = now;
        }
    }

    QTimer timer_;
    QElapsedTimer clock_;
    qint64 worstLatenessMs_ = 0;
    std::atomic<qint64> referenceLatenessMs_ = 0;
    std::jthread reference_;
};

// Whether the main thread kept turning while stand-ins took `answer` for each call.
testing::AssertionResult neverWaited(const MainThreadWatchdog& watchdog, std::chrono::milliseconds answer,
                                     const std::string& what) {
    if (watchdog.worstLatenessMs() <= watchdog.allowedLatenessMs(answer)) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the main thread waited for " << what << ": a tick came "
                                       << watchdog.worstLatenessMs() << " ms late (each call takes " << answer.count()
                                       << " ms; a tick on a thread that waits for nothing came "
                                       << watchdog.referenceLatenessMs() << " ms late)";
}

// Qt's global pool as a two-core machine has it: two threads. Qt draws large fills on it and the main thread waits
// for them, so two slow reads on it would hold up every window's painting.
class TwoCoreDrawingPool {
public:
    TwoCoreDrawingPool() : threads_(QThreadPool::globalInstance()->maxThreadCount()) {
        QThreadPool::globalInstance()->setMaxThreadCount(2);
    }
    ~TwoCoreDrawingPool() { QThreadPool::globalInstance()->setMaxThreadCount(threads_); }

private:
    int threads_;
};

// The keyring that answers slowly (`slowAnswer`), for every read of the process, while the value lives.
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

// A disk on which every fsync of the process takes `slowAnswer` while the value lives: a write of the project store
// then holds the store's folder that long.
class SlowDisk {
public:
    SlowDisk() { fsyncDelayMs = int(slowAnswer.count()); }
    ~SlowDisk() { fsyncDelayMs = 0; }
    int syncs() const { return slowFsyncs; }
};

// The visible alert, if one shows.
QMessageBox* visibleAlert() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible()) return box;
    return nullptr;
}

QStringList buttonTexts(const QMessageBox& box) {
    QStringList texts;
    for (const QAbstractButton* button : box.buttons()) texts << button->text();
    texts.sort();
    return texts;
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

    TwoCoreDrawingPool drawingPool;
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
    EXPECT_TRUE(neverWaited(watchdog, slowAnswer, "the keyring or the camera"));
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
    EXPECT_TRUE(neverWaited(watchdog, slowAnswer, "the project store"));
}

// The popover bound to the recorder model over a camera whose every operation takes `slowCameraAnswer`: opening it with
// the camera on chooses the camera, attaches it and connects the camera row's live picture; closing it gives the
// camera back (stopping it) and disconnects the picture. All of that runs on the camera's queue and the pool.
TEST(MainThreadWaits, ThePopoversCameraPictureComingAndGoingNeverBlocksTheMainThread) {
    auto control = std::make_unique<TestSupport::SlowCameraSession>();
    TestSupport::SlowCameraSession& camera = *control;
    CaptureEngine::CameraSessionBroker broker(std::move(control));
    App::RecorderModel::Dependencies dependencies;
    dependencies.permissionsProbe = [] { return everythingGranted(); };
    dependencies.cameraBroker = &broker;
    dependencies.cameraDevices = App::CameraPreviewMonitor::Devices{
        [] { return true; },
        [] {
            return std::vector<Platform::CameraDeviceInfo>{{"usb-front", "Front Camera", "/dev/video0"}};
        }};
    RecorderTest::Bench bench(std::move(dependencies));
    App::RecorderModel& model = *bench.model;
    model.popover().setMic(false); // no sound server here
    model.popover().setCamera(true);
    App::PopoverView popover(model.popover().viewState(), App::PopoverContent::actions(model.popover(), {}),
                             App::ColorScheme::light);
    QObject::connect(&model.popover(), &App::PopoverModel::stateChanged, &popover,
                     [&] { popover.setState(model.popover().viewState()); });
    popover.show();

    // The popover's picture is connected when the live row has been built and its connection has run, and gone
    // when the camera stopped and the row's disconnection has run. The popover rebuilds its rows when their shape
    // changes (a camera's name arriving, say), each time disconnecting the old row's picture and connecting the new
    // one's: what counts is how many are connected once the changes have run, not how many changes ran.
    auto openAndClose = [&] {
        const int before = camera.sinkChanges;
        model.popoverDidOpen();
        const bool opened = TestSupport::pumpUntil(
            [&] {
                return camera.running && model.popover().viewState().cameraPreviewActive &&
                       camera.sinkChanges > before && camera.previews() == 1;
            },
            30'000);
        model.popoverDidClose();
        const bool closed = TestSupport::pumpUntil(
            [&] { return !camera.running && camera.sinkChanges > before + 1 && camera.previews() == 0; }, 30'000);
        return opened && closed;
    };
    // Once with a quick camera first: fonts, styles and the first paint cost what they cost, and are not measured.
    ASSERT_TRUE(openAndClose());
    camera.delay = slowCameraAnswer;
    MainThreadWatchdog watchdog;

    ASSERT_TRUE(openAndClose());
    EXPECT_TRUE(neverWaited(watchdog, slowCameraAnswer, "the camera"));
}

// The editor of a project opens from the store read on the pool: the main thread never waits for the store's folder,
// which a write on the pool holds across its slow fsyncs.
TEST(MainThreadWaits, OpeningAProjectWhileAWriteHoldsTheStoreNeverBlocksTheMainThread) {
    RecorderTest::Bench bench;
    Editor::ProjectStore store = bench.store();
    const std::string id = Platform::newUuidString();
    store.create({"/videos/Take.mp4", {}, {}, {}, "Take"}, id, "Take", "2025-01-31T09:05:00Z", "2025-01-31T09:05:00Z",
                 std::nullopt);
    SlowDisk disk;
    auto write = [store, id] { store.rename(id, "Renamed"); };
    QFuture<void> renaming = QtConcurrent::run(std::move(write));
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return disk.syncs() > 0; }, 30'000)) << "the write syncs its file";
    MainThreadWatchdog watchdog;

    bench.model->openProject(id);
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return !bench.surfaces->editors.empty(); }, 30'000));
    EXPECT_EQ(bench.surfaces->editors.front().projectId, id);
    EXPECT_EQ(bench.surfaces->editors.front().recording.screenVideoPath, "/videos/Take.mp4");
    TestSupport::pumpFor(50); // the watchdog ticks after the editor opened, so a wait for the store shows
    EXPECT_TRUE(neverWaited(watchdog, slowAnswer, "the project store's fsyncs"));
    renaming.waitForFinished();
}

// A take's alerts through the application's own surfaces: the call that shows one returns while it shows (no event
// loop runs inside it), the alert has its texts, buttons and default button, and what follows the answer happens
// once it is answered.
TEST(MainThreadWaits, AnAlertWaitsForItsAnswerWithoutAnEventLoopOfItsOwn) {
    TestSupport::TempDir folder;
    App::RecorderModel::Dependencies dependencies;
    dependencies.surfaces = std::make_shared<App::RecorderWindows>();
    dependencies.settings = std::make_shared<QSettings>(
        QString::fromStdString((folder.path() / "settings.ini").string()), QSettings::IniFormat);
    dependencies.projectsDirectory = folder.path() / "projects";
    dependencies.permissionsProbe = [] { return everythingGranted(); };
    dependencies.freeBytes = 1'000'000'000'000;
    App::RecorderModel model(std::move(dependencies), nullptr);
    int handled = 0;
    QObject::connect(&model.outcomes(), &App::TakeOutcomes::takeHandled, [&] { ++handled; });
    // Should an event loop run inside the call that shows an alert, this answers the alert there and the call
    // returns with no alert left showing.
    QTimer answerInside;
    answerInside.setInterval(2000);
    QObject::connect(&answerInside, &QTimer::timeout, [] {
        if (QMessageBox* box = visibleAlert()) box->reject();
    });
    answerInside.start();

    CaptureEngine::RecordingCoordinator::Outcome refused{
        CaptureEngine::RecordingCoordinator::Outcome::FailedToStart{"output file already exists: /x.mp4"}};
    model.outcomes().handle(refused);
    QMessageBox* failed = visibleAlert();
    ASSERT_NE(failed, nullptr) << "the alert was answered inside the call that showed it";
    EXPECT_EQ(failed->text(), "Couldn't start recording");
    EXPECT_EQ(failed->informativeText(), "output file already exists: /x.mp4");
    EXPECT_EQ(buttonTexts(*failed), QStringList{"OK"});
    ASSERT_NE(failed->defaultButton(), nullptr);
    EXPECT_EQ(failed->defaultButton()->text(), "OK");
    EXPECT_EQ(handled, 0) << "the take is handled once its alert has been answered";
    failed->defaultButton()->click();
    EXPECT_TRUE(TestSupport::pumpUntil([&] { return handled == 1 && visibleAlert() == nullptr; }));

    model.hud().discard();
    QMessageBox* discard = visibleAlert();
    ASSERT_NE(discard, nullptr) << "the alert was answered inside the call that showed it";
    EXPECT_EQ(discard->text(), "Discard this recording?");
    EXPECT_EQ(discard->informativeText(),
              QStringLiteral("This stops recording and permanently deletes the file. This can\u2019t be undone."));
    EXPECT_EQ(buttonTexts(*discard), (QStringList{"Cancel", "Discard"}));
    ASSERT_NE(discard->defaultButton(), nullptr);
    EXPECT_EQ(discard->defaultButton()->text(), "Cancel") << "Enter keeps the take";
    EXPECT_EQ(discard->buttonRole(discard->defaultButton()), QMessageBox::RejectRole);
    discard->reject();
    EXPECT_TRUE(TestSupport::pumpUntil([&] { return visibleAlert() == nullptr; }));
}
