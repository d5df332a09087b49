// The running editor window over the fixture take (a moving picture), on the real display, driven by the pointer
// (xdotool) and found as a screen reader finds it, by the controls' accessible names: the transport bar's speed
// readout offers the speeds and sets the clip under the playhead to 2x, and then says so; the timeline's zoom
// slider widens the timeline; the delete button removes the selected clip; and resting the pointer on each icon
// button shows its hover hint.
//
// The widgets need a real display, and the test executable runs on the offscreen platform: the work runs in a
// child process of this executable on the X display, which reports each stage on standard output.

#include "tests/PallimorApp/ChildOnPrivateDisplay.h"
#include "tests/PallimorApp/EditorViewModelSupport.h"
#include "tests/PallimorApp/SharedEditorProject.h"
#include "tests/PallimorApp/TimelineItemReadings.h"

#include "app/Editor/Common/HoverHint.h"
#include "app/Editor/Timeline/EditorClipActions.h"
#include "app/Editor/Timeline/EditorTimelineView.h"
#include "app/Editor/Window/EditorWindowController.h"

#include "tests/support/PrivateXDisplay.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMenu>
#include <QSlider>

#include <gtest/gtest.h>

#include <iostream>

using App::EditorViewModel;
using EditorViewModelTest::modelDeadlineMs;
using TestSupport::pumpFor;
using TestSupport::pumpUntil;
using TestSupport::xdotool;

namespace {

constexpr const char* controlsChildVariable = "PALLIMOR_EDITOR_CONTROLS_CHILD";

void movePointer(QPoint to) {
    xdotool({"mousemove", "--sync", QString::number(to.x()), QString::number(to.y())});
    pumpFor(60);
}

QPoint centreOf(const QWidget& widget) { return widget.mapToGlobal(widget.rect().center()); }

void clickAt(QPoint at) {
    movePointer(at);
    xdotool({"click", "1"});
    pumpFor(150);
}

// The shown control whose accessible name is `name`, as an assistive reader finds it.
template <typename Widget = QWidget>
Widget* accessible(const QWidget& root, const QString& name) {
    pumpFor(50); // a region rebuilt on the last change may still hold its old children
    for (auto* widget : root.findChildren<Widget*>())
        if (widget->accessibleName() == name && widget->isVisible()) return widget;
    return nullptr;
}

std::optional<double> speedAt(const EditorViewModel& model, double time) {
    return model.coordinator()->clips().clipSpeed(time);
}

} // namespace

// Runs only as the child of EditorControlsEnv, on the X display.
TEST(EditorControlsChild, SpeedZoomDeleteAndHintsInTheEditorWindow) {
    if (!std::getenv(controlsChildVariable)) GTEST_SKIP() << "runs only as the child of EditorControlsEnv";
    EditorExportShareTest::SharedProject project;
    EditorViewModel& model = *project.model;
    ASSERT_TRUE(model.coordinator());
    auto* coordinator = model.coordinator();
    // Two clips, the playhead in the second.
    App::EditorClipActions::selectClipAtOutputTime(model, 3.0);
    App::EditorClipActions::splitAtPlayhead(model);
    model.playback().seek(4.5);
    ASSERT_EQ(coordinator->clips().clips().size(), 2u);

    App::EditorWindowController controller(std::move(project.model), "Pallimor \u2014 fixture", [] {});
    controller.raise();
    const QWidget& window = *controller.window();
    ASSERT_TRUE(
        pumpUntil([&] { return window.isVisible() && window.findChild<App::EditorTimelineView*>(); }, modelDeadlineMs));
    pumpFor(800); // mapped, laid out and painted
    auto* timeline = window.findChild<App::EditorTimelineView*>();

    // The speed readout offers the speeds; 2x is set on the clip under the playhead, and the readout says so.
    auto* readout = accessible<QAbstractButton>(window, "Clip speed 1\u00D7");
    ASSERT_TRUE(readout);
    EXPECT_EQ(readout->text(), QString("Speed 1\u00D7"));
    clickAt(centreOf(*readout));
    QMenu* menu = nullptr;
    ASSERT_TRUE(pumpUntil(
        [&] {
            menu = window.findChild<QMenu*>("clipSpeedMenu");
            return menu && menu->isVisible();
        },
        5'000));
    QAction* twice = nullptr;
    for (QAction* action : menu->actions())
        if (action->text() == QString("2\u00D7")) twice = action;
    ASSERT_TRUE(twice);
    clickAt(menu->mapToGlobal(menu->actionGeometry(twice).center()));
    ASSERT_TRUE(pumpUntil([&] { return speedAt(model, model.playback().currentTime()) == 2.0; }, 5'000));
    EXPECT_EQ(speedAt(model, 1.0), 1.0) << "the other clip keeps its speed";
    EXPECT_TRUE(pumpUntil(
        [&] {
            readout = accessible<QAbstractButton>(window, "Clip speed 2\u00D7");
            return readout && readout->text() == QString("Speed 2\u00D7");
        },
        2'000))
        << "the readout shows and reads the new speed";
    std::cout << "speed set" << std::endl;

    // The zoom slider's handle carried to the right widens the timeline.
    auto* slider = accessible<QSlider>(window, "Timeline zoom");
    ASSERT_TRUE(slider);
    const double pointsPerSecond = timeline->scale().laneWidth / timeline->scale().span;
    const double handle = 12; // the handle's width
    const QPoint from = slider->mapToGlobal(
        QPoint(int(handle / 2 + double(slider->value()) / slider->maximum() * (slider->width() - handle)),
               slider->height() / 2));
    movePointer(from);
    xdotool({"mousedown", "1"});
    pumpFor(60);
    for (int step = 1; step <= 4; ++step) movePointer(from + QPoint(15 * step, 0));
    xdotool({"mouseup", "1"});
    ASSERT_TRUE(pumpUntil([&] { return model.timelineView().zoom() > 1.5; }, 5'000)) << model.timelineView().zoom();
    pumpFor(200);
    EXPECT_GT(timeline->scale().laneWidth / timeline->scale().span, 1.5 * pointsPerSecond) << "the timeline widened";
    std::cout << "zoomed" << std::endl;
    // Back to the whole take, by the keyboard's own call.
    model.timelineView().setZoom(1, std::nullopt);
    pumpFor(200);

    // The first clip clicked, then the delete button: the clip goes, the other stays.
    const QUuid second = coordinator->clips().clips().back().clipID;
    QAccessibleInterface* first = TestSupport::timelineItemReading(*timeline, "Clip 1,");
    ASSERT_TRUE(first);
    clickAt(first->rect().center() + QPoint(0, 10));
    ASSERT_TRUE(
        pumpUntil([&] { return coordinator->clips().selectedClip() == coordinator->clips().clips().front(); }, 5'000));
    auto* remove = accessible<QAbstractButton>(window, "Delete");
    ASSERT_TRUE(remove);
    EXPECT_EQ(remove->accessibleDescription(), QString("Delete the selected item (Del)"));
    clickAt(centreOf(*remove));
    ASSERT_TRUE(pumpUntil([&] { return coordinator->clips().clips().size() == 1; }, 5'000));
    EXPECT_EQ(coordinator->clips().clips().front().clipID, second);
    std::cout << "deleted" << std::endl;

    // Each icon button's hint shows when the pointer rests on it, and goes when the pointer leaves.
    const QString icons[] = {"Undo",
                             "Redo",
                             "Edit by transcript",
                             "Add a zoom at the playhead (Z)",
                             "Play (Space)",
                             "Clip speed 2\u00D7",
                             "Delete",
                             "Zoom out",
                             "Zoom in",
                             "Timeline zoom",
                             "Mute preview"};
    const App::HoverHintPanel& panel = App::HoverHintPanel::shared();
    for (const QString& name : icons) {
        SCOPED_TRACE(name.toStdString());
        QWidget* control = accessible(window, name);
        ASSERT_TRUE(control);
        const QString hint = control->accessibleDescription();
        EXPECT_FALSE(hint.isEmpty());
        movePointer(window.mapToGlobal(QPoint(window.width() / 2, 10))); // the header's empty middle
        EXPECT_TRUE(pumpUntil([&] { return !panel.window()->isVisible(); }, 2'000));
        movePointer(centreOf(*control));
        EXPECT_TRUE(pumpUntil([&] { return panel.window()->isVisible() && panel.text() == hint; }, 3'000))
            << "shown: " << panel.text().toStdString();
    }
    EXPECT_EQ(accessible(window, "Undo")->accessibleDescription(), QString("Undo (Ctrl+Z)"));
    EXPECT_TRUE(accessible(window, "Automatic zooms")) << "the zoom tab's switch is read out in words";
    movePointer(window.mapToGlobal(QPoint(window.width() / 2, 10)));
    EXPECT_TRUE(pumpUntil([&] { return !panel.window()->isVisible(); }, 2'000)) << "the hint left with the pointer";
    std::cout << "hints shown" << std::endl;
}

TEST(EditorControlsEnv, SpeedZoomDeleteAndHintsInTheRunningEditor) {
    // The pointer, the clipboard and the windows of this test are nobody else's.
    TestSupport::runChildOnPrivateDisplay(controlsChildVariable, "EditorControlsChild.*", 200'000,
                                          {"speed set", "zoomed", "deleted", "hints shown"});
}
