// The running editor window on the fixture project, on the real display, driven by the pointer as a person drives
// it (xdotool): drags on the timeline end in the model's state as one undo step each (the header's Undo takes it
// back), the export panel's button writes a movie an independent reader opens while the panel shows its progress,
// and the share panel's button puts the loopback service's link on the clipboard.
//
// The widgets need a real display, and the test executable runs on the offscreen platform: the work runs in a
// child process of this executable on the X display, which reports each stage on standard output.

#include "tests/PallimorApp/ChildOnPrivateDisplay.h"
#include "tests/PallimorApp/EditorViewModelSupport.h"
#include "tests/PallimorApp/SharedEditorProject.h"
#include "tests/PallimorApp/TimelineItemReadings.h"

#include "app/Editor/Export/EditorExportBindings.h"
#include "app/Editor/Export/EditorExportPanel.h"
#include "app/Editor/Timeline/EditorClipActions.h"
#include "app/Editor/Timeline/EditorTimelineView.h"
#include "app/Editor/Window/EditorWindowController.h"

#include "PallimorCloud/Account/TokenStore.h"
#include "PallimorCloud/Uploads/Clipboard.h"
#include "PallimorShare/ShareController.h"
#include "tests/support/MediaProbe.h"
#include "tests/support/PrivateXDisplay.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

#include <iostream>

using App::EditorExportBindings;
using App::EditorViewModel;
using EditorViewModelTest::modelDeadlineMs;
using TestSupport::pumpFor;
using TestSupport::pumpUntil;
using TestSupport::timelineItemPlace;

namespace {

constexpr const char* regionsChildVariable = "PALLIMOR_EDITOR_REGIONS_CHILD";

std::string runXdotool(const QStringList& arguments) {
    QProcess process;
    process.start("xdotool", arguments);
    process.waitForFinished(10'000);
    return process.readAllStandardOutput().trimmed().toStdString();
}

QPoint globalPoint(const QWidget& widget, QPointF local) { return widget.mapToGlobal(local.toPoint()); }

void movePointer(QPoint to) {
    runXdotool({"mousemove", "--sync", QString::number(to.x()), QString::number(to.y())});
    pumpFor(60);
}

// Press, travel in steps (the timeline follows each), release; the model's changes have then run.
void dragPointer(QPoint from, QPoint to) {
    movePointer(from);
    runXdotool({"mousedown", "1"});
    pumpFor(60);
    for (int step = 1; step <= 4; ++step) movePointer(from + (to - from) * step / 4);
    runXdotool({"mouseup", "1"});
    pumpFor(200);
}

void clickWidget(const QWidget& widget) {
    movePointer(globalPoint(widget, QRectF(widget.rect()).center()));
    runXdotool({"click", "1"});
    pumpFor(100);
}

int64_t recordedSteps(EditorViewModel& model) { return model.coordinator()->timeline().driver().historyRevision(); }

template <typename Widget = QWidget>
Widget& named(const QWidget& root, const QString& name) {
    // A region rebuilt on the last change may still hold its old children until the loop deletes them.
    pumpFor(50);
    auto* found = root.findChild<Widget*>(name);
    if (!found) throw std::runtime_error("no widget named " + name.toStdString());
    return *found;
}

// One drag, then the checks every gesture shares: the history grew by one step, and one click on the header's Undo
// gives back the project.
template <typename Drag, typename Expect>
void expectOneUndoStep(const QWidget& window, EditorViewModel& model, Drag drag, Expect expect) {
    const auto before = model.coordinator()->exportEditorState();
    const auto revision = recordedSteps(model);
    drag();
    ASSERT_TRUE(pumpUntil([&] { return recordedSteps(model) != revision; }, 10'000)) << "the drag made an edit";
    expect();
    EXPECT_EQ(recordedSteps(model), revision + 1) << "exactly one undo step";
    clickWidget(named<QAbstractButton>(window, "Undo"));
    EXPECT_EQ(model.coordinator()->exportEditorState(), before);
    EXPECT_EQ(recordedSteps(model), revision + 2) << "the click undid one step";
}

} // namespace

// Runs only as the child of EditorRegionsEnv, on the X display.
TEST(EditorRegionsChild, GesturesExportAndShareInTheEditorWindow) {
    if (!std::getenv(regionsChildVariable)) GTEST_SKIP() << "runs only as the child of EditorRegionsEnv";
    EditorExportShareTest::SharedProject project;
    EditorViewModel& model = *project.model;
    PallimorCloud::TokenStore::save("tok"); // signed in, so the share panel offers the share itself
    ASSERT_TRUE(model.coordinator());
    ASSERT_TRUE(model.shareController());
    auto* coordinator = model.coordinatorOutsideWindow();
    if (coordinator->zooms().zoomPills().empty()) coordinator->zooms().addManualZoom(1.0);
    coordinator->timeline().driver().resetHistory();

    App::EditorWindowController controller(std::move(project.model), "Pallimor \u2014 fixture", [] {});
    controller.raise();
    const QWidget& window = *controller.window();
    ASSERT_TRUE(
        pumpUntil([&] { return window.isVisible() && window.findChild<App::EditorTimelineView*>(); }, modelDeadlineMs));
    pumpFor(800); // mapped, laid out and painted
    auto& timeline = named<App::EditorTimelineView>(window, "editorTimeline");
    const App::TimelineScale scale = timeline.scale();
    const double pointsPerSecond = scale.laneWidth / scale.span;

    // The clip's trailing edge, pulled in by two seconds.
    const QRectF clip = timelineItemPlace(timeline, "Clip 1,");
    expectOneUndoStep(
        window, model,
        [&] {
            const QPointF edge(clip.right() - 1, clip.center().y());
            dragPointer(globalPoint(timeline, edge), globalPoint(timeline, edge - QPointF(2 * pointsPerSecond, 0)));
        },
        [&] {
            EXPECT_NEAR(coordinator->clips().clips().front().end, coordinator->timeline().recordingDuration() - 2, 0.1);
        });
    std::cout << "trimmed" << std::endl;

    // Split in two, then the first half carried past the second.
    App::EditorClipActions::selectClipAtOutputTime(model, 3.0);
    App::EditorClipActions::splitAtPlayhead(model);
    pumpFor(200);
    expectOneUndoStep(
        window, model,
        [&] {
            const QRectF first = timelineItemPlace(timeline, "Clip 1,");
            const QRectF second = timelineItemPlace(timeline, "Clip 2,");
            dragPointer(globalPoint(timeline, first.center()),
                        globalPoint(timeline, QPointF(second.right() - 4, first.center().y())));
        },
        [&] {
            EXPECT_NEAR(coordinator->clips().clips().front().sourceStart, 3.0, 0.1) << "the later half plays first";
        });
    std::cout << "moved" << std::endl;

    // The zoom region carried one second to the right by its body.
    const auto zoomBefore = coordinator->zooms().zoomPills().front();
    auto zoomNow = [&] {
        for (const auto& pill : coordinator->zooms().zoomPills())
            if (pill.id == zoomBefore.id) return pill;
        return Editor::EditorZoomPill{};
    };
    // The region stays inside the timeline.
    const double movedStart = std::min(zoomBefore.start + 1, model.timelineLength() - zoomBefore.duration());
    expectOneUndoStep(
        window, model,
        [&] {
            const QRectF region = timelineItemPlace(timeline, zoomBefore.isAuto ? "Auto zoom 1" : "Zoom 1");
            dragPointer(globalPoint(timeline, region.center()),
                        globalPoint(timeline, region.center() + QPointF(pointsPerSecond, 0)));
        },
        [&] {
            const auto zoom = zoomNow();
            EXPECT_NEAR(zoom.start, movedStart, 0.15);
            EXPECT_NEAR(zoom.end - zoom.start, zoomBefore.end - zoomBefore.start, 0.01);
        });
    std::cout << "zoom dragged" << std::endl;

    // Scrolling a zoomed-in view by its scroll bar moves the view and is no edit.
    model.timelineView().setZoom(4, 0.0);
    pumpFor(200);
    const auto revision = recordedSteps(model);
    const QRectF thumb = timeline.scrollThumb();
    dragPointer(globalPoint(timeline, thumb.center()), globalPoint(timeline, thumb.center() + QPointF(200, 0)));
    EXPECT_TRUE(pumpUntil([&] { return model.timelineView().start() > 1.0; }, 5'000)) << model.timelineView().start();
    EXPECT_EQ(recordedSteps(model), revision) << "scrolling records no step";
    std::cout << "scrolled" << std::endl;

    // The export panel's "Save…", with the save panel answered by the test.
    const auto destination = project.temp / "clicked.mp4";
    const auto panel = EditorExportBindings::chooseDestination;
    EditorExportBindings::chooseDestination = [&](QWidget*, std::filesystem::path) {
        return EditorViewModelTest::answeredPanel(destination);
    };
    std::vector<App::EditorExportPanelState> shown;
    QObject::connect(&model.exportModel(), &App::EditorExportModel::changed, &window,
                     [&] { shown.push_back(App::EditorExportPanelState::make(model.exportModel())); });
    clickWidget(named<QAbstractButton>(window, "Save to file"));
    ASSERT_TRUE(model.exportModel().showsExportPanel());
    clickWidget(named<QAbstractButton>(named(window, "EditorExportPanel"), QStringLiteral("Save\u2026")));
    using Phase = App::EditorExportPhase::Kind;
    ASSERT_TRUE(pumpUntil(
        [&] {
            return model.exportModel().phase().kind == Phase::done || model.exportModel().phase().kind == Phase::failed;
        },
        120'000));
    EditorExportBindings::chooseDestination = panel;
    ASSERT_EQ(model.exportModel().phase().kind, App::EditorExportPhase::Kind::done)
        << model.exportModel().phase().message;
    const bool progressShown = std::any_of(shown.begin(), shown.end(), [](const auto& state) {
        return state.content == App::EditorExportPhase::Kind::rendering && state.statusLine.startsWith("Exporting");
    });
    EXPECT_TRUE(progressShown) << "the panel showed the export rendering";
    auto probed = TestSupport::probe(destination);
    EXPECT_TRUE(probed.opened) << probed.errors;
    std::cout << "exported" << std::endl;

    // The share panel's "Copy Link & Upload".
    clickWidget(named<QAbstractButton>(window, "Share"));
    ASSERT_TRUE(
        pumpUntil([&] { return model.exportModel().showsSharePanel() && model.exportModel().isSignedIn(); }, 10'000));
    clickWidget(named<QAbstractButton>(named(window, "SharePanel"), "Copy Link & Upload"));
    ASSERT_TRUE(pumpUntil(
        [&] { return model.shareController()->state().kind == PallimorShare::ShareState::Kind::safe; }, 120'000))
        << model.shareController()->state().message;
    EXPECT_EQ(PallimorCloud::Clipboard::current(), std::string(ShareTests::ShareService::link));
    std::cout << "shared" << std::endl;
}

TEST(EditorRegionsEnv, DragsExportAndShareInTheRunningEditor) {
    // The pointer, the clipboard and the windows of this test are nobody else's.
    TestSupport::runChildOnPrivateDisplay(regionsChildVariable, "EditorRegionsChild.*", 280'000,
                                          {"trimmed", "moved", "zoom dragged", "scrolled", "exported", "shared"});
}
