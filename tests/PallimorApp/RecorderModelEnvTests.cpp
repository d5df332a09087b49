#include "tests/PallimorApp/RecorderBench.h"

#include "tests/support/PrivateXDisplay.h"

#include <gtest/gtest.h>

namespace {

using Phase = CaptureEngine::RecordingCoordinator::Phase;
using RecorderTest::takeDeadlineMs;
using TestSupport::pumpUntil;

// The take's recorded seconds as the panel reads them.
double elapsed(App::RecorderModel& model) { return model.coordinator().elapsedSeconds(); }

// The whole road on the test display: a press starts a take, the panel pauses and resumes it, a press stops it, and
// the take becomes a project whose editor is asked for under the project's id.
TEST(RecorderModelEnv, ATakeIsRegisteredAndItsEditorRequested) {
    RecorderTest::Bench bench;
    App::RecorderModel& model = *bench.model;
    int projectsChanged = 0;
    model.outcomes().onProjectsChanged = [&] { ++projectsChanged; };
    std::vector<QString> requested;
    QObject::connect(&model.outcomes(), &App::TakeOutcomes::editorOpenRequested,
                     [&](const QString& projectId) { requested.push_back(projectId); });

    model.toggleRecord();
    ASSERT_TRUE(pumpUntil([&] { return model.phase() == Phase::recording; }, takeDeadlineMs))
        << bench.surfaces->alerts.size();
    EXPECT_TRUE(bench.surfaces->hudVisible);
    ASSERT_TRUE(pumpUntil([&] { return model.hud().hudState().visible; }, takeDeadlineMs));

    model.hud().pause();
    ASSERT_TRUE(
        pumpUntil([&] { return model.hud().hudState().mode == HUDKit::HUDViewState::Mode::paused; }, takeDeadlineMs));
    const double atPause = elapsed(model);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    EXPECT_NEAR(elapsed(model), atPause, 1e-6); // paused time is left out
    model.hud().resume();
    ASSERT_TRUE(pumpUntil([&] { return model.phase() == Phase::recording; }, takeDeadlineMs));
    ASSERT_TRUE(pumpUntil([&] { return elapsed(model) > atPause + 1.0; }, takeDeadlineMs));

    model.toggleRecord();
    ASSERT_TRUE(pumpUntil([&] { return !bench.surfaces->editors.empty(); }, takeDeadlineMs));
    EXPECT_FALSE(bench.surfaces->hudVisible);
    EXPECT_FALSE(model.hud().hudState().visible);
    EXPECT_EQ(projectsChanged, 1);
    EXPECT_TRUE(bench.surfaces->alerts.empty());

    auto projects = bench.store().projects();
    ASSERT_EQ(projects.size(), 1u);
    const App::EditorOpenRequest& editor = bench.surfaces->editors.front();
    EXPECT_EQ(editor.projectId, projects[0].id);
    EXPECT_EQ(requested, std::vector<QString>{QString::fromStdString(projects[0].id)});
    EXPECT_TRUE(projects[0].title.starts_with("Recording 2")) << projects[0].title;
    EXPECT_EQ(editor.windowTitle, "Pallimor \u2014 " + projects[0].title);
    EXPECT_FALSE(projects[0].interruptedCause);
    auto stored = bench.store().recording(projects[0].id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(std::filesystem::path(stored->screenVideoPath).parent_path(), bench.recordings());
    EXPECT_GT(std::filesystem::file_size(stored->screenVideoPath), 0u);
}

// The display the take records goes away mid-way: the take is kept as an interrupted project and announced.
TEST(RecorderModelEnv, ATakeWhoseDisplayGoesAwayIsRegisteredAsInterrupted) {
    std::optional<TestSupport::PrivateXDisplay> display(std::in_place);
    setenv("DISPLAY", display->name().c_str(), 1);
    RecorderTest::Bench bench;
    App::RecorderModel& model = *bench.model;
    model.popover().setMic(false);
    std::vector<App::ProjectLibraryToast> toasts;
    model.outcomes().onInterrupted = [&](const App::ProjectLibraryToast& toast) { toasts.push_back(toast); };

    model.toggleRecord();
    ASSERT_TRUE(pumpUntil([&] { return model.phase() == Phase::recording; }, takeDeadlineMs))
        << bench.surfaces->alerts.size();
    ASSERT_TRUE(pumpUntil([&] { return elapsed(model) > 2.5; }, takeDeadlineMs)); // past the first fragment on disk
    display.reset();

    ASSERT_TRUE(pumpUntil([&] { return !toasts.empty(); }, takeDeadlineMs))
        << "phase " << int(model.phase()) << ", alerts " << bench.surfaces->alerts.size();
    EXPECT_TRUE(bench.surfaces->editors.empty());
    auto projects = bench.store().projects();
    ASSERT_EQ(projects.size(), 1u);
    EXPECT_EQ(projects[0].interruptedCause, "recording stopped unexpectedly");
    EXPECT_EQ(toasts[0].projectID, projects[0].id);
    EXPECT_TRUE(toasts[0].title.starts_with("Recording interrupted \u2014 saved everything up to 0:0"))
        << toasts[0].title;
    EXPECT_EQ(toasts[0].body, "The capture ended before you stopped it. Every frame before that is safe on disk.");
    EXPECT_FALSE(toasts[0].showManageStorage);
}

} // namespace
