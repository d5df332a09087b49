#include "tests/PallimorApp/RecorderBench.h"

#include "Platform/portal/ScreenAccess.h"
#include "app/Common/Preferences.h"
#include "app/Recorder/WaylandNotice.h"
#include "app/System/GlobalShortcuts.h"
#include "app/Updates/Updater.h"
#include "tests/CaptureEngine/FakeScreenCapturer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <sys/mount.h>

namespace {

using App::PermissionsService;
using App::PermissionState;
using App::SourceMode;
using Phase = CaptureEngine::RecordingCoordinator::Phase;
using RecorderTest::takeDeadlineMs;
using TestSupport::pumpUntil;

PermissionsService::Probe probeGiving(PermissionState screen, std::string refusal = {}) {
    return [screen, refusal] {
        return PermissionsService::Snapshot{screen, PermissionState::granted, PermissionState::notDetermined, refusal};
    };
}

// An X11 desktop unless a case says otherwise, whatever desktop runs the tests.
const Platform::DesktopSession x11Desktop{"x11", ""};
const Platform::DesktopSession waylandDesktop{"wayland", "wayland-1"};

struct FakeBench {
    explicit FakeBench(PermissionState screen = PermissionState::granted, std::string refusal = {},
                       Platform::DesktopSession session = x11Desktop,
                       RecorderTest::FreeSpace freeSpace = RecorderTest::FreeSpace::plenty)
        : bench(dependencies(screen, std::move(refusal), std::move(session)), freeSpace) {
        bench.model->popover().selectDisplay(1);
        QObject::connect(&bench.model->outcomes(), &App::TakeOutcomes::takeHandled, [this] { ++takesHandled; });
    }
    App::RecorderModel::Dependencies dependencies(PermissionState screen, std::string refusal,
                                                  Platform::DesktopSession session) {
        App::RecorderModel::Dependencies dependencies;
        dependencies.session = std::move(session);
        dependencies.capturerFactory = TestSupport::fakeFactory(&script);
        dependencies.permissionsProbe = probeGiving(screen, std::move(refusal));
        return dependencies;
    }
    App::RecorderModel& model() { return *bench.model; }
    RecorderTest::Surfaces& surfaces() { return *bench.surfaces; }
    bool alertShown() {
        return pumpUntil([&] { return !surfaces().alerts.empty(); }, takeDeadlineMs);
    }
    void startTake() {
        model().popover().setMode(SourceMode::display);
        model().toggleRecord();
        ASSERT_TRUE(pumpUntil([&] { return model().phase() == Phase::recording; }, takeDeadlineMs));
    }

    TestSupport::CaptureScript script;
    RecorderTest::Bench bench;
    // A take still in flight when the bench goes leaves its coroutines waiting at exit: cases wait for this.
    int takesHandled = 0;
};

// Each way a press can be refused, driven through the model: the alert's texts and buttons.
TEST(RecorderModelStart, EachRefusedStartShowsItsAlert) {
    struct Row {
        std::string title;
        std::string messageStart;
        std::vector<std::string> buttons;
    };
    std::vector<std::pair<Row, App::RecorderAlert>> shown;
    auto record = [&](Row row, FakeBench& bench) {
        ASSERT_TRUE(bench.alertShown()) << row.title;
        shown.emplace_back(std::move(row), bench.surfaces().alerts.back());
    };
    { // a take still being saved
        FakeBench bench;
        bench.startTake();
        bench.script.stopGate.close();
        bench.model().toggleRecord(); // stop: held in `stopping` by the gate
        ASSERT_TRUE(pumpUntil([&] { return bench.model().phase() == Phase::stopping; }, takeDeadlineMs));
        bench.model().toggleRecord();
        record({"The last recording is still being saved", "Wait a moment for it to finish", {"OK"}}, bench);
        bench.script.stopGate.open();
        ASSERT_TRUE(pumpUntil([&] { return bench.takesHandled == 1; }));
    }
    { // a take already running when the area is chosen
        FakeBench bench;
        bench.surfaces().areaGate.close();
        bench.surfaces().areaChoice = App::AreaChoice{{100, 100, 400, 300}, 1};
        bench.model().popover().setMode(SourceMode::area);
        bench.model().toggleRecord();
        ASSERT_TRUE(pumpUntil([&] { return bench.surfaces().areaRequests == 1; }, takeDeadlineMs));
        bench.startTake();
        bench.surfaces().areaGate.open();
        record({"A recording is already running", "Stop the current recording", {"OK"}}, bench);
        bench.model().toggleRecord();
        ASSERT_TRUE(pumpUntil([&] { return bench.takesHandled == 1; }));
    }
    { // the screen cannot be recorded in this session: a Wayland desktop without the screen sharing portal
        FakeBench bench(PermissionState::notDetermined, Platform::ScreenAccess::waylandText);
        bench.model().toggleRecord();
        record({"Pallimor needs Screen Recording permission", "Install xdg-desktop-portal and its backend", {"OK"}},
               bench);
    }
    { // window mode without a window
        FakeBench bench;
        bench.model().popover().setMode(SourceMode::window);
        bench.model().toggleRecord();
        record({"Choose a window first", "Window recording is selected but no window is chosen.", {"OK"}}, bench);
    }
    for (const auto& [row, alert] : shown) {
        EXPECT_EQ(alert.title, row.title);
        EXPECT_TRUE(alert.message.starts_with(row.messageStart)) << alert.message;
        EXPECT_EQ(alert.buttons, row.buttons) << row.title;
    }
}

// A Wayland desktop's first take tells, once, what the desktop keeps from the recorder; there the heads-up panel,
// which the desktop would record with the display, stays hidden while the take runs, unless no tray icon offers the
// stop instead. An X11 desktop is told nothing and shows its panel.
TEST(RecorderModelStart, AWaylandDesktopsFirstTakeTellsWhatItWithholdsOnceAndKeepsThePanelOutOfTheTake) {
    struct Case {
        const char* what;
        Platform::DesktopSession session;
        bool trayIcon;
        size_t notices;
        bool panelShown;
    };
    const Case cases[] = {
        {"X11", x11Desktop, true, 0, true},
        {"Wayland with a tray icon", waylandDesktop, true, 1, false},
        {"Wayland without a tray: the panel is the only stop", waylandDesktop, false, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeBench bench(PermissionState::granted, {}, c.session);
        App::RecorderControl::Callbacks callbacks;
        callbacks.trayIcon = c.trayIcon;
        bench.model().setCallbacks(std::move(callbacks));
        for (int take = 1; take <= 2; ++take) {
            bench.startTake();
            EXPECT_EQ(bench.surfaces().hudVisible, c.panelShown) << "take " << take;
            bench.model().toggleRecord();
            ASSERT_TRUE(pumpUntil([&] { return bench.takesHandled == take; }, takeDeadlineMs));
        }
        ASSERT_EQ(bench.surfaces().alerts.size(), c.notices) << "told before the first take only";
        if (c.notices == 0) continue;
        const App::RecorderAlert& notice = bench.surfaces().alerts[0];
        EXPECT_EQ(notice.title, "Recording a Wayland desktop");
        for (const char* withheld : {"no automatic zooms", "global shortcuts", "heads-up panel", "tray"})
            EXPECT_NE(notice.message.find(withheld), std::string::npos) << withheld;
        EXPECT_TRUE(bench.bench.settings->value(App::WaylandNotice::toldKey).toBool()) << "remembered";
    }
}

TEST(RecorderModelStart, AFailedStartIsAnAlertWithTheEnginesReason) {
    FakeBench bench;
    bench.script.factoryError = "output file already exists: /x.mp4";
    bench.model().toggleRecord();
    ASSERT_TRUE(bench.alertShown());
    EXPECT_EQ(bench.surfaces().alerts.back().title, "Couldn't start recording");
    EXPECT_EQ(bench.surfaces().alerts.back().message, "output file already exists: /x.mp4");
    EXPECT_TRUE(bench.bench.store().projects().empty());
}

TEST(RecorderModelStart, ADiscardAsksFirstAndLeavesNoProject) {
    FakeBench bench;
    bench.startTake();
    bench.surfaces().answer = 1; // Cancel
    bench.model().hud().discard();
    EXPECT_EQ(bench.surfaces().alerts.back().buttons, (std::vector<std::string>{"Discard", "Cancel"}));
    EXPECT_EQ(bench.model().phase(), Phase::recording);
    bench.surfaces().answer = 0;
    int handled = 0;
    QObject::connect(&bench.bench.model->outcomes(), &App::TakeOutcomes::takeHandled, [&] { ++handled; });
    bench.model().hud().discard();
    ASSERT_TRUE(pumpUntil([&] { return handled == 1; }, takeDeadlineMs));
    EXPECT_EQ(bench.model().phase(), Phase::idle);
    EXPECT_TRUE(bench.bench.store().projects().empty());
    EXPECT_TRUE(bench.surfaces().editors.empty());
}

// Closing an older editor window must not forget a newer one.
TEST(RecorderModelEditor, EachWindowIsKeptUntilItCloses) {
    FakeBench bench;
    int libraryShown = 0;
    bench.model().outcomes().onShowLibrary = [&] { ++libraryShown; };
    Editor::RecordingHandoffFields recording{"/videos/Recording A.mp4", {}, {}, {}, "Recording A"};
    bench.model().outcomes().openEditor(recording, "A");
    bench.model().outcomes().openEditor(recording, "B");
    ASSERT_EQ(bench.surfaces().editors.size(), 2u);
    EXPECT_EQ(bench.surfaces().editors[0].windowTitle, "Pallimor \u2014 Recording A");
    bench.surfaces().closers[0]();
    EXPECT_EQ(bench.model().outcomes().openEditorCount(), 1u);
    bench.surfaces().closers[0](); // a window closes once; a second report changes nothing
    EXPECT_EQ(bench.model().outcomes().openEditorCount(), 1u);
    EXPECT_EQ(libraryShown, 1);
    bench.surfaces().closers[1]();
    EXPECT_EQ(bench.model().outcomes().openEditorCount(), 0u);
    EXPECT_EQ(libraryShown, 2);
}

// The cursor's settings, switched in Settings (its own store over the same file) after the application started, are
// the ones the next take's editor opens with: the switch is not a promise kept only after a restart.
TEST(RecorderModelEditor, TheEditorOpensWithTheCursorSettingsAsTheyAreNow) {
    FakeBench bench;
    App::Preferences settingsWindow(
        std::make_shared<QSettings>(bench.bench.settings->fileName(), QSettings::IniFormat));
    const struct {
        bool showCursor;
        bool highlightClicks;
    } rows[] = {{true, true}, {false, true}, {true, false}};
    Editor::RecordingHandoffFields recording{"/videos/Recording A.mp4", {}, {}, {}, "Recording A"};
    for (const auto& row : rows) {
        settingsWindow.setShowCursor(row.showCursor);
        settingsWindow.setHighlightClicks(row.highlightClicks);
        bench.model().outcomes().openEditor(recording, "A");
        ASSERT_FALSE(bench.surfaces().editors.empty());
        EXPECT_EQ(bench.surfaces().editors.back().initialCursorVisible, row.showCursor);
        EXPECT_EQ(bench.surfaces().editors.back().initialHighlightClicks, row.highlightClicks);
    }
}

// A real small filesystem, not a faked number: the start is refused below the floor.
TEST(RecorderModelStart, FreeSpaceBelowTheFloorRefusesTheStart) {
    FakeBench bench(PermissionState::granted, {}, x11Desktop, RecorderTest::FreeSpace::measured);
    const auto small = bench.bench.recordings();
    std::filesystem::create_directories(small);
    if (mount("tmpfs", small.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64m") != 0)
        GTEST_SKIP() << "mounting a small tmpfs is not permitted here (" << std::strerror(errno) << ")";
    struct Unmount {
        std::filesystem::path path;
        ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
    } unmount{small};
    bench.model().toggleRecord();
    ASSERT_TRUE(bench.alertShown());
    const App::RecorderAlert& alert = bench.surfaces().alerts.back();
    EXPECT_EQ(alert.title, "Not enough disk space to record");
    EXPECT_TRUE(alert.message.starts_with("Only 67.1 MB is free. Pallimor needs at least 2 GB free")) << alert.message;
    EXPECT_EQ(alert.buttons, (std::vector<std::string>{"Manage Storage", "Cancel"}));
    EXPECT_EQ(bench.script.made, 0);
}

// The popover's row for the screen explains, as the refused start does, what to do when the screen is still out of
// reach once it has been read again; a screen that can be recorded needs no explanation.
TEST(RecorderModelPermissions, TheScreenRowExplainsWhatToDoOnThisDesktop) {
    FakeBench refused(PermissionState::notDetermined, "cannot open the X display");
    refused.model().popover().requestPermission(App::PermissionKind::screen);
    ASSERT_TRUE(refused.alertShown());
    const App::RecorderAlert& alert = refused.surfaces().alerts.back();
    EXPECT_EQ(alert.title, "Pallimor needs Screen Recording permission");
    EXPECT_TRUE(alert.message.starts_with("Run Pallimor in an X11 session whose display lets this user in"))
        << alert.message;
    EXPECT_EQ(alert.buttons, std::vector<std::string>{"OK"});

    FakeBench granted;
    ASSERT_TRUE(pumpUntil([&] { return granted.model().permissions().screen() == PermissionState::granted; }));
    int refreshes = 0;
    QObject::connect(&granted.model().permissions(), &PermissionsService::changed, [&refreshes] { ++refreshes; });
    granted.model().popover().requestPermission(App::PermissionKind::screen);
    ASSERT_TRUE(pumpUntil([&] { return refreshes >= 1; }, takeDeadlineMs));
    QCoreApplication::processEvents();
    EXPECT_TRUE(granted.surfaces().alerts.empty());
}

// What the popover shows of the updater and of the stored record shortcut comes from the model's own inputs.
TEST(RecorderModelPopover, ShowsTheUpdatersDownloadAndTheStoredShortcut) {
    FakeBench bench;
    ASSERT_TRUE(pumpUntil([&] { return bench.model().permissions().screen() == PermissionState::granted; }));
    bench.model().popover().recompute();
    EXPECT_EQ(bench.model().popover().viewState().banner, App::PopoverViewState::Banner::none()) << "no updater yet";
    EXPECT_EQ(bench.model().popover().viewState().shortcutLabel, "Start / Stop  Ctrl+Shift+R") << "nothing stored";

    App::Updater updater(App::UpdaterStatus::downloading("1.5.0", 0.25));
    bench.model().setUpdater(&updater);
    EXPECT_EQ(bench.model().popover().viewState().banner, App::PopoverViewState::Banner::updating("1.5.0", 0.25));

    // Stored as Settings' shortcut field stores it: the change reaches the popover's line at once.
    App::GlobalShortcuts shortcuts(bench.bench.settings, ":987654");
    bench.model().popover().followShortcuts(shortcuts);
    shortcuts.setShortcut(App::RecordShortcut::name, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_7));
    EXPECT_EQ(bench.model().popover().viewState().shortcutLabel, "Start / Stop  Ctrl+Alt+7");
    // The level ticks recompute the popover ten times a second without reading the preferences again.
    bench.bench.settings->setValue("com.pallimor.shortcut.toggleRecord", "Ctrl+Alt+8");
    bench.model().popover().recompute();
    EXPECT_EQ(bench.model().popover().viewState().shortcutLabel, "Start / Stop  Ctrl+Alt+7");
    shortcuts.setShortcut(App::RecordShortcut::name, std::nullopt);
    EXPECT_EQ(bench.model().popover().viewState().shortcutLabel, "Start / Stop  Ctrl+Shift+R")
        << "cleared: the default";
}

// A second press while the first is still reading what the checks need is ignored: one take, no alert.
TEST(RecorderModelStart, ASecondPressWhileAStartIsPreparedIsIgnored) {
    auto hold = std::make_shared<std::atomic<bool>>(false);
    TestSupport::CaptureScript script;
    App::RecorderModel::Dependencies dependencies;
    dependencies.capturerFactory = TestSupport::fakeFactory(&script);
    dependencies.permissionsProbe = [hold] {
        while (hold->load()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return PermissionsService::Snapshot{
            PermissionState::granted, PermissionState::granted, PermissionState::notDetermined, {}};
    };
    RecorderTest::Bench bench(std::move(dependencies));
    App::RecorderModel& model = *bench.model;
    ASSERT_TRUE(pumpUntil([&] { return model.permissions().screen() == PermissionState::granted; }));
    model.popover().selectDisplay(1);
    model.popover().setMode(SourceMode::display);

    hold->store(true);
    model.toggleRecord();
    model.toggleRecord();
    QCoreApplication::processEvents();
    hold->store(false);
    ASSERT_TRUE(pumpUntil([&] { return model.phase() == Phase::recording; }, takeDeadlineMs));
    EXPECT_TRUE(bench.surfaces->alerts.empty());

    int takesHandled = 0;
    QObject::connect(&model.outcomes(), &App::TakeOutcomes::takeHandled, [&takesHandled] { ++takesHandled; });
    model.toggleRecord();
    ASSERT_TRUE(pumpUntil([&] { return takesHandled == 1; }, takeDeadlineMs));
    EXPECT_EQ(script.made, 1);
    EXPECT_TRUE(bench.surfaces->alerts.empty());
}

// What a start asks of the capture: the chosen place, the switches, and the settings as they are at that moment.
TEST(RecorderModelStart, TheCaptureRequestCarriesTheChoicesAndSettings) {
    FakeBench bench;
    ASSERT_TRUE(pumpUntil([&] { return bench.model().permissions().screen() == PermissionState::granted; }));
    App::Preferences pref(bench.bench.settings);
    pref.setFrameRate(App::FrameRatePref::fps60);
    pref.setResolution(App::ResolutionPref::p1080);
    pref.setDefaultMicID("usb-mic");
    bench.model().popover().setSystemAudio(false);
    const CaptureEngine::CaptureArea chosen{120, 80, 640, 360};
    bench.surfaces().areaChoice = App::AreaChoice{chosen, 3};
    bench.model().popover().setMode(SourceMode::area);
    bench.model().toggleRecord();
    ASSERT_TRUE(pumpUntil([&] { return bench.model().phase() == Phase::recording; }, takeDeadlineMs));

    const CaptureEngine::CaptureOptions& asked = bench.script.lastOptions;
    EXPECT_EQ(asked.displayID, 3u) << "the area's display, not the popover's";
    EXPECT_EQ(asked.area, chosen);
    EXPECT_EQ(asked.windowID, std::nullopt);
    EXPECT_EQ(asked.outputURL.parent_path(), bench.bench.recordings());
    EXPECT_EQ(asked.outputURL.extension(), ".mp4");
    EXPECT_EQ(asked.mic, bench.model().choice().micOn());
    EXPECT_EQ(asked.micDeviceID, std::optional<std::string>("usb-mic"));
    EXPECT_FALSE(asked.systemAudio);
    EXPECT_FALSE(asked.facecam);
    EXPECT_TRUE(asked.telemetry);
    EXPECT_EQ(asked.frameRate, 60);
    EXPECT_EQ(asked.resolution, CaptureEngine::CaptureResolution::p1080);
    bench.model().toggleRecord();
    ASSERT_TRUE(pumpUntil([&] { return bench.takesHandled == 1; }, takeDeadlineMs));

    // A window take: the popover's display and the chosen window; the defaults' rate and size.
    pref.setFrameRate(App::FrameRatePref::fps30);
    pref.setResolution(App::ResolutionPref::native);
    bench.model().popover().setSystemAudio(true);
    bench.model().popover().selectWindow(77);
    bench.model().popover().setMode(SourceMode::window);
    bench.model().toggleRecord();
    ASSERT_TRUE(pumpUntil([&] { return bench.model().phase() == Phase::recording; }, takeDeadlineMs));
    ASSERT_TRUE(bench.model().choice().selectedDisplayID());
    EXPECT_EQ(bench.script.lastOptions.displayID, *bench.model().choice().selectedDisplayID());
    EXPECT_EQ(bench.script.lastOptions.windowID, std::optional<uint32_t>(77));
    EXPECT_EQ(bench.script.lastOptions.area, std::nullopt);
    EXPECT_TRUE(bench.script.lastOptions.systemAudio);
    EXPECT_EQ(bench.script.lastOptions.frameRate, 30);
    EXPECT_EQ(bench.script.lastOptions.resolution, CaptureEngine::CaptureResolution::native);
    bench.model().toggleRecord();
    ASSERT_TRUE(pumpUntil([&] { return bench.takesHandled == 2; }, takeDeadlineMs));
}

} // namespace
