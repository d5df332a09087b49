#include "app/Editor/Window/EditorWindowController.h"

#include "app/Common/Detached.h"
#include "app/Editor/Model/EditorViewModel.h"
#include "tests/PallimorApp/EditorViewModelSupport.h"
#include "tests/support/MediaProbe.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/TempDir.h"

#include <QAbstractButton>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>

using App::EditorViewModel;
using App::EditorWindowController;

namespace {

std::unique_ptr<EditorViewModel> failedModel() {
    return EditorViewModel::failed({"This recording couldn't be opened", "Incomplete.", "/videos/take.mp4"},
                                   std::nullopt, "take");
}

QCoro::Task<std::unique_ptr<EditorViewModel>> openFailing() { co_return failedModel(); }

TEST(EditorWindow, ContentSizes) {
    EXPECT_EQ(EditorWindowController::contentSize(QSize(1440, 875)), QSize(1440, 875));
    EXPECT_EQ(EditorWindowController::contentSize(QSize(2560, 1400)), QSize(1512, 982));
    EXPECT_EQ(EditorWindowController::contentSize(std::nullopt), QSize(1512, 982));
}

TEST(EditorWindow, TryAgainOpensTheRecordingAgainAndClosingEndsWithOnClose) {
    int reopened = 0;
    int onClose = 0;
    EditorWindowController controller(
        failedModel(), "Pallimor \u2014 take", [&onClose] { ++onClose; },
        [&reopened] {
            ++reopened;
            return openFailing();
        });
    EXPECT_EQ(controller.viewModel().sourceName(), "take");
    EXPECT_EQ(controller.window()->minimumSize(), QSize(1120, 760));
    auto* retry = controller.window()->findChild<QAbstractButton*>("Try again");
    ASSERT_TRUE(retry);
    retry->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return reopened == 1; }, 5000));
    EXPECT_TRUE(controller.window()->findChild<QAbstractButton*>("Try again")) << "failed again: the screen stays";

    QSignalSpy closed(&controller, &EditorWindowController::closed);
    controller.close();
    EXPECT_TRUE(closed.count() == 1 || closed.wait(5000)) << "a close with nothing to save ends at once";
    EXPECT_EQ(onClose, 1);
    EXPECT_TRUE(controller.isClosing());
    controller.close();
    EXPECT_EQ(onClose, 1) << "the close sequence runs once";
}

// Closing the window while its export renders is not a quit: once the window and its editor have gone, the export
// goes on to the file the person chose.
TEST(EditorWindow, AnExportGoesOnToItsFileAfterTheWindowCloses) {
    EditorViewModelTest::OpenedFixture fixture;
    TestSupport::TempDir out;
    const auto destination = out / "kept.mp4";
    fixture->exportModel().setQuality(Editor::EditorExportQuality::p720); // a re-encode, which takes a while
    App::runDetached(fixture->exportModel().startExport(destination));
    ASSERT_TRUE(fixture->exportModel().isExporting());
    auto controller = std::make_unique<EditorWindowController>(std::move(fixture.model), "Pallimor \u2014 take", [] {});
    QSignalSpy closed(controller.get(), &EditorWindowController::closed);
    controller->close();
    ASSERT_TRUE(closed.count() == 1 || closed.wait(EditorViewModelTest::modelDeadlineMs));
    controller.reset();

    // The finished movie alone is ever renamed to the destination.
    EXPECT_TRUE(TestSupport::pumpUntil([&] { return std::filesystem::exists(destination); }, 120'000))
        << "the export stopped with its window";
    auto probed = TestSupport::probe(destination);
    ASSERT_TRUE(probed.opened) << probed.errors;
    EXPECT_NEAR(std::stod(probed.format.value("duration", "0")), 6, 0.2);
}

// The window's wheel and pinch over the timeline: Ctrl and the wheel, or a pinch, zoom about the pointer; a sideways
// wheel (or Shift and the wheel) pans a zoomed-in timeline; anything else, or a pointer off the timeline, is left to
// the widget under the pointer.
TEST(EditorWindow, WheelAndPinchOverTheTimelineZoomAboutThePointerAndPan) {
    enum class Input { wheel, pinch };
    struct Case {
        const char* name;
        Input input;
        Qt::KeyboardModifiers modifiers;
        QPoint angle;  // a wheel's notches, 120 each
        QPoint pixels; // a touchpad's precise scroll
        double pinch;
        bool overTimeline;
        double zoomBefore;
        bool taken;
        double zoomFactor; // the zoom after over the zoom before
        double startMove;  // seconds the view's left edge moved
    };
    const double notchZoom = std::exp(0.01 * 8);
    const std::vector<Case> cases{
        {"ctrl and a notch up zooms in",
         Input::wheel,
         Qt::ControlModifier,
         {0, 120},
         {},
         0,
         true,
         1,
         true,
         notchZoom,
         0},
        {"ctrl and a precise scroll",
         Input::wheel,
         Qt::ControlModifier,
         {},
         {0, -30},
         0,
         true,
         2,
         true,
         std::exp(-0.3),
         0},
        {"ctrl off the timeline", Input::wheel, Qt::ControlModifier, {0, 120}, {}, 0, false, 1, false, 1, 0},
        {"a plain wheel is the page's", Input::wheel, Qt::NoModifier, {0, 120}, {}, 0, true, 4, false, 1, 0},
        {"shift and a notch down pans right",
         Input::wheel,
         Qt::ShiftModifier,
         {0, -120},
         {},
         0,
         true,
         4,
         true,
         1,
         10.0 / 1000 * 30 / 4},
        {"a sideways precise scroll pans",
         Input::wheel,
         Qt::NoModifier,
         {},
         {40, 0},
         0,
         true,
         4,
         true,
         1,
         -40.0 / 1000 * 30 / 4},
        {"no pan while fully zoomed out", Input::wheel, Qt::ShiftModifier, {0, -120}, {}, 0, true, 1, false, 1, 0},
        {"a pinch out zooms in", Input::pinch, Qt::NoModifier, {}, {}, 0.5, true, 2, true, 1.5, 0},
        {"a pinch off the timeline", Input::pinch, Qt::NoModifier, {}, {}, 0.5, false, 2, false, 1, 0},
    };
    EditorViewModelTest::OpenedFixture fixture;
    EditorViewModel* model = fixture.model.get();
    EditorWindowController controller(std::move(fixture.model), "Pallimor \u2014 take", [] {});
    QWidget* timeline = controller.window()->findChild<QWidget*>("editorTimeline");
    ASSERT_TRUE(timeline);
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        model->timelineView().setZoom(each.zoomBefore, std::nullopt);
        model->timelineView().setStart(each.zoomBefore > 1 ? 5.0 : 0.0);
        model->timelineView().clamp();
        // The pointer a quarter into a lane a thousand points wide.
        model->timelineView().setPointer(each.overTimeline ? std::optional(std::pair(0.25, 1000.0)) : std::nullopt);
        const double zoom = model->timelineView().zoom(), start = model->timelineView().start();
        const double anchor = start + 0.25 * 30 / zoom; // the time under the pointer
        bool taken = false;
        if (each.input == Input::wheel) {
            QWheelEvent wheel(QPointF(300, 100), QPointF(300, 100), each.pixels, each.angle, Qt::NoButton,
                              each.modifiers, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(timeline, &wheel);
            taken = model->timelineView().zoom() != zoom || model->timelineView().start() != start;
        } else {
            QNativeGestureEvent pinch(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2,
                                      QPointF(300, 100), QPointF(300, 100), QPointF(300, 100), each.pinch, QPointF());
            QCoreApplication::sendEvent(timeline, &pinch);
            taken = model->timelineView().zoom() != zoom;
        }
        EXPECT_EQ(taken, each.taken);
        EXPECT_NEAR(model->timelineView().zoom() / zoom, each.zoomFactor, 1e-6);
        if (each.zoomFactor != 1) {
            // Zooming keeps the time under the pointer where it was.
            EXPECT_NEAR(model->timelineView().start() + 0.25 * 30 / model->timelineView().zoom(), anchor, 1e-6);
        } else {
            EXPECT_NEAR(model->timelineView().start() - start, each.startMove, 1e-6);
        }
    }
}

} // namespace
