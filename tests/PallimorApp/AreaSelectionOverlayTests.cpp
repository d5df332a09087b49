#include "app/Overlays/AreaSelectionOverlayController.h"
#include "app/Overlays/AreaSelectionOverlayView.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

using App::AreaSelectionModel;
using App::AreaSelectionOverlayController;
using App::AreaSelectionOverlayView;
using CaptureEngine::CaptureArea;
using Platform::Point;
using Platform::Rect;

namespace {

Platform::DisplayLayout twoDisplays() {
    Platform::DisplayLayout layout;
    layout.displays.push_back({11, "left", {0, 180, 1440, 900}, {0, 0, 1440, 900}, 1, true});
    layout.displays.push_back({12, "right", {1440, 0, 1920, 1080}, {1440, -180, 1920, 1080}, 1, false});
    layout.rootOriginY = 180;
    return layout;
}

void mouse(QWidget* w, QEvent::Type type, Point p) {
    const QPointF local(p.x, p.y);
    QMouseEvent event(type, local, w->mapToGlobal(local), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

void drag(QWidget* w, Point from, Point to) {
    mouse(w, QEvent::MouseButtonPress, from);
    mouse(w, QEvent::MouseMove, {(from.x + to.x) / 2, (from.y + to.y) / 2});
    mouse(w, QEvent::MouseMove, to);
    mouse(w, QEvent::MouseButtonRelease, to);
}

bool key(QWidget* w, int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent event(QEvent::KeyPress, k, modifiers);
    event.ignore();
    QApplication::sendEvent(w, &event);
    return event.isAccepted();
}

struct SelectionOutcome {
    int starts = 0;
    int cancels = 0;
    std::optional<CaptureArea> area;
    uint32_t displayID = 0;
};

std::unique_ptr<AreaSelectionOverlayController> overlay(SelectionOutcome& outcome) {
    auto controller = std::make_unique<AreaSelectionOverlayController>(
        [&outcome](CaptureArea area, uint32_t id) {
            ++outcome.starts;
            outcome.area = area;
            outcome.displayID = id;
        },
        [&outcome] { ++outcome.cancels; });
    controller->present(twoDisplays());
    return controller;
}

} // namespace

TEST(AreaSelectionOverlay, DrawingOnAnotherDisplayMovesTheSelectionThere) {
    SelectionOutcome outcome;
    auto controller = overlay(outcome);
    ASSERT_EQ(controller->windows().size(), 2u);
    QWidget* left = controller->windows()[0];
    QWidget* right = controller->windows()[1];
    drag(left, {10, 10}, {300, 200});
    ASSERT_TRUE(controller->models()[0]->isCommitted());
    // A press without 4 points of movement draws nothing and keeps the selection.
    mouse(right, QEvent::MouseButtonPress, {500, 500});
    mouse(right, QEvent::MouseMove, {502, 501});
    mouse(right, QEvent::MouseButtonRelease, {502, 501});
    EXPECT_TRUE(controller->models()[0]->isCommitted());
    drag(right, {100, 200}, {740, 560});
    EXPECT_FALSE(controller->models()[0]->rect());
    EXPECT_TRUE(key(left, Qt::Key_Return));
    EXPECT_EQ(outcome.starts, 1);
    EXPECT_EQ(outcome.area, (CaptureArea{1540, 520, 640, 360}));
    EXPECT_EQ(outcome.displayID, 12u);
    EXPECT_TRUE(controller->windows().empty());
    EXPECT_FALSE(left->isVisible());
    EXPECT_FALSE(key(left, Qt::Key_Return)); // the second press finds no overlay
    EXPECT_EQ(outcome.starts, 1);
}

TEST(AreaSelectionOverlay, KeysActOnTheCommittedSelection) {
    SelectionOutcome outcome;
    auto controller = overlay(outcome);
    QWidget* left = controller->windows()[0];
    EXPECT_TRUE(key(left, Qt::Key_Return)); // swallowed, nothing to confirm
    EXPECT_TRUE(key(left, Qt::Key_Right));
    EXPECT_EQ(outcome.starts, 0);
    EXPECT_FALSE(key(left, Qt::Key_A));
    drag(left, {100, 100}, {300, 200});
    const AreaSelectionModel& model = *controller->models()[0];
    key(left, Qt::Key_Right, Qt::ShiftModifier);
    key(left, Qt::Key_Right);
    key(left, Qt::Key_Down);
    EXPECT_EQ(model.rect(), (Rect{111, 101, 200, 100}));
    for (int i = 0; i < 200; ++i) key(controller->windows()[1], Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(model.rect(), (Rect{1240, 101, 200, 100}));
    EXPECT_TRUE(key(left, Qt::Key_Enter));
    EXPECT_EQ(outcome.area, (CaptureArea{1240, 180 + 900 - 201, 200, 100}));
}

TEST(AreaSelectionOverlay, EscCancelsOnce) {
    for (bool withSelection : {false, true}) {
        SelectionOutcome outcome;
        auto controller = overlay(outcome);
        QWidget* right = controller->windows()[1];
        if (withSelection) drag(right, {100, 100}, {300, 200});
        EXPECT_TRUE(key(right, Qt::Key_Escape));
        key(right, Qt::Key_Escape);
        key(right, Qt::Key_Return);
        EXPECT_EQ(outcome.cancels, 1) << withSelection;
        EXPECT_EQ(outcome.starts, 0) << withSelection;
        EXPECT_TRUE(controller->windows().empty());
    }
}

TEST(AreaSelectionOverlay, StartButtonConfirms) {
    SelectionOutcome outcome;
    auto controller = overlay(outcome);
    QWidget* left = controller->windows()[0];
    drag(left, {100, 100}, {400, 300});
    const Point bar = AreaSelectionOverlayView::controlBarOrigin({100, 100, 300, 200}, {1440, 900});
    // The Start button begins after the bar's 6 points of padding.
    mouse(left, QEvent::MouseButtonPress, {bar.x + 20, bar.y + 23});
    mouse(left, QEvent::MouseButtonRelease, {bar.x + 20, bar.y + 23});
    EXPECT_EQ(outcome.starts, 1);
    EXPECT_EQ(outcome.area, (CaptureArea{100, 180 + 900 - 300, 300, 200}));
}

TEST(AreaSelectionOverlayView, PlacesTheControlBar) {
    struct Case {
        Rect selection;
        Point origin;
    };
    const Case cases[] = {
        {{100, 100, 300, 200}, {100, 316}},   {{100, 800, 300, 80}, {100, 738}}, // no room below: above
        {{100, 20, 300, 860}, {100, 8}},                                         // no room either side
        {{1340, 100, 100, 100}, {1140, 216}},                                    // pushed left to fit
        {{2, 100, 100, 100}, {8, 216}},                                          // kept off the left edge
    };
    for (const Case& c : cases)
        EXPECT_EQ(AreaSelectionOverlayView::controlBarOrigin(c.selection, {1440, 900}), c.origin)
            << c.selection.x << "," << c.selection.y;
}

TEST(AreaSelectionOverlayView, BadgeFallsBackToPointsCutTowardZero) {
    EXPECT_EQ(AreaSelectionOverlayView::dimensionText({10, 10, 640.7, 360.2}, {0, 0, 1440, 900}, 0xFFFFFF01),
              QStringLiteral("640 \u00D7 360"));
}

// Renders a committed selection; with PALLIMOR_SNAPSHOT_DIR set it is also written there for a look.
TEST(AreaSelectionOverlayView, DimsAroundTheSelection) {
    AreaSelectionModel model({0, 0, 1440, 900}, 0xFFFFFF01);
    model.updateDraw({200, 150}, {840, 510});
    model.endDraw();
    AreaSelectionOverlayView view(model, [] {});
    const QImage image = view.grab().toImage();
    if (const char* dir = std::getenv("PALLIMOR_SNAPSHOT_DIR"))
        image.save(QString::fromLocal8Bit(dir) + QStringLiteral("/area-overlay.png"));
    ASSERT_EQ(image.size(), QSize(1440, 900));
    const QColor outside = image.pixelColor(50, 50);
    EXPECT_NEAR(outside.alphaF(), 0.6, 0.02);
    EXPECT_LT(outside.red(), 16);
    EXPECT_EQ(image.pixelColor(500, 300).alpha(), 0); // the hole
    const QColor border = image.pixelColor(200, 300);
    EXPECT_GT(border.red(), 200);
    EXPECT_GT(border.green(), 90);
    EXPECT_LT(border.green(), 150);
}

// Over a still of the screen (no compositing manager to blend the overlay) the still shows through: dimmed around the
// selection, as it is inside, and nowhere transparent, since such a screen would show those pixels black.
TEST(AreaSelectionOverlayView, DrawsTheScreensStillBeneathTheDimming) {
    AreaSelectionModel model({0, 0, 1440, 900}, 0xFFFFFF01);
    model.updateDraw({200, 150}, {840, 510});
    model.endDraw();
    AreaSelectionOverlayView view(model, [] {});
    QImage still(720, 450, QImage::Format_RGB32); // half the view's pixels: stretched over it
    still.fill(QColor(250, 200, 40));
    view.setBackdrop(still);
    const QImage image = view.grab().toImage();
    if (const char* dir = std::getenv("PALLIMOR_SNAPSHOT_DIR"))
        image.save(QString::fromLocal8Bit(dir) + QStringLiteral("/area-overlay-over-still.png"));
    const QColor outside = image.pixelColor(50, 50);
    EXPECT_EQ(outside.alpha(), 255);
    EXPECT_NEAR(outside.red(), 0.4 * 250 + 0.6 * 8, 3);
    EXPECT_NEAR(outside.green(), 0.4 * 200 + 0.6 * 6, 3);
    EXPECT_EQ(image.pixelColor(500, 300), QColor(250, 200, 40)); // the hole
    EXPECT_EQ(image.pixelColor(1430, 890).alpha(), 255);
}
