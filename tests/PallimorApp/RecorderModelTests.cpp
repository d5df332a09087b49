#include "tests/PallimorApp/RecorderBench.h"

#include "Platform/ScreenAccess.h"
#include "tests/CaptureEngine/FakeScreenCapturer.h"

#include <gtest/gtest.h>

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

struct FakeBench {
    explicit FakeBench(PermissionState screen = PermissionState::granted, std::string refusal = {})
        : bench(dependencies(screen, std::move(refusal))) {
        bench.model->selectDisplay(1);
        QObject::connect(&bench.model->outcomes(), &App::TakeOutcomes::takeHandled, [this] { ++takesHandled; });
    }
    App::RecorderModel::Dependencies dependencies(PermissionState screen, std::string refusal) {
        App::RecorderModel::Dependencies dependencies;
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
        model().setMode(SourceMode::display);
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
        bench.model().setMode(SourceMode::area);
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
        bench.model().setMode(SourceMode::window);
        bench.model().toggleRecord();
        record({"Choose a window first", "Window recording is selected but no window is chosen.", {"OK"}}, bench);
    }
    for (const auto& [row, alert] : shown) {
        EXPECT_EQ(alert.title, row.title);
        EXPECT_TRUE(alert.message.starts_with(row.messageStart)) << alert.message;
        EXPECT_EQ(alert.buttons, row.buttons) << row.title;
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
    bench.model().hudDiscard();
    EXPECT_EQ(bench.surfaces().alerts.back().buttons, (std::vector<std::string>{"Discard", "Cancel"}));
    EXPECT_EQ(bench.model().phase(), Phase::recording);
    bench.surfaces().answer = 0;
    int handled = 0;
    QObject::connect(&bench.bench.model->outcomes(), &App::TakeOutcomes::takeHandled, [&] { ++handled; });
    bench.model().hudDiscard();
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

// A real small filesystem, not a faked number: the start is refused below the floor.
TEST(RecorderModelStart, FreeSpaceBelowTheFloorRefusesTheStart) {
    FakeBench bench;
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

} // namespace
