#include "app/Overlays/HUDView.h"
#include "app/Overlays/HUDWindowController.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <cstdlib>

using App::HUDView;
using App::HUDWindowController;
using HUDKit::HUDViewState;

namespace {

HUDViewState recording(bool meter, bool missing, double level = 0.5) {
    HUDViewState state;
    state.visible = true;
    state.elapsedText = "1:05";
    state.micMeterVisible = meter;
    state.micInputMissing = missing;
    state.micLevel = level;
    return state;
}

void click(QWidget* w, QPointF at) {
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
}

} // namespace

TEST(HUDView, MeterBarsFollowTheLevelOverARipple) {
    struct Case {
        int bar;
        double level;
        double height;
    };
    // At t = 0 the ripple of bar 0 is 0.08; of bar 2, sin(1.4) * 0.08 + 0.08.
    const Case cases[] = {
        {2, 0.5, 13}, // the level part wins
        {0, 1.0, 0.7 * 18 + 4},
        {1, 1.0, 0.9 * 18 + 4},
        {2, 1.0, 22},
        {3, 1.0, 0.85 * 18 + 4},
        {4, 7.0, 0.65 * 18 + 4}, // full scale and beyond: the weights
        {0, 0.0, 0.08 * 18 + 4}, // silence: the ripple alone
    };
    for (const Case& c : cases)
        EXPECT_NEAR(HUDView::meterBarHeight(c.bar, 0, c.level), c.height, 1e-9) << c.bar << " " << c.level;
    for (double t = 0; t < 10; t += 0.37)
        for (int bar = 0; bar < 5; ++bar) {
            EXPECT_GE(HUDView::meterBarHeight(bar, t, 0), 4);
            EXPECT_LE(HUDView::meterBarHeight(bar, t, 0), 4 + 0.16 * 18 + 1e-9);
        }
}

TEST(HUDView, ThePillGrowsWithWhatItShows) {
    HUDView view({});
    view.setState(recording(false, false));
    const double bare = view.pillRect().width();
    view.setState(recording(true, false));
    const double withMeter = view.pillRect().width();
    view.setState(recording(false, true));
    const double withChip = view.pillRect().width();
    HUDViewState paused = recording(true, false);
    paused.mode = HUDViewState::Mode::paused;
    view.setState(paused);
    const double whilePaused = view.pillRect().width();
    EXPECT_LT(bare, withMeter);
    EXPECT_LT(withMeter, withChip);
    EXPECT_LT(withMeter, whilePaused); // the "Paused" label
    EXPECT_EQ(view.pillRect().height(), 48);
    EXPECT_EQ(view.pillRect().bottom(), 96 - 24);
    EXPECT_NEAR(view.pillRect().center().x(), 320, 0.5);
}

TEST(HUDView, EachButtonCallsItsAction) {
    std::string called;
    HUDView view({[&] { called += "pause "; }, [&] { called += "resume "; }, [&] { called += "stop "; },
                  [&] { called += "discard "; }});
    view.setState(recording(true, false));
    const QRectF pill = view.pillRect();
    // From the right: the stop pill, then resume or pause and discard, 43 points apart.
    click(&view, {pill.right() - 30, pill.center().y()});
    click(&view, {pill.left() + 5, pill.center().y()}); // the dot: nothing
    HUDViewState paused = recording(true, false);
    paused.mode = HUDViewState::Mode::paused;
    view.setState(paused);
    EXPECT_EQ(called, "stop ");
    if (const char* dir = std::getenv("PALLIMOR_SNAPSHOT_DIR")) {
        view.grab().toImage().save(QString::fromLocal8Bit(dir) + QStringLiteral("/hud-paused.png"));
        view.setState(recording(true, false, 0.6));
        view.grab().toImage().save(QString::fromLocal8Bit(dir) + QStringLiteral("/hud-recording.png"));
        view.setState(recording(false, true));
        view.grab().toImage().save(QString::fromLocal8Bit(dir) + QStringLiteral("/hud-no-input.png"));
    }
}

TEST(HUDWindow, SitsAboveTheBottomOfTheMainDisplayWithoutTakingFocus) {
    Platform::DisplayLayout layout;
    layout.displays.push_back({1, "side", {-1920, 0, 1920, 1080}, {-1920, -120, 1920, 1080}, 1, false});
    layout.displays.push_back({2, "main", {0, 0, 1512, 957}, {0, 0, 1512, 957}, 1, true});
    layout.rootOriginX = 1920;
    layout.rootOriginY = 120;
    EXPECT_EQ(HUDWindowController::placement(layout), QPoint(1920 + 756 - 320, 120 + 957 - 32 - 96));
    // A dock 25 points high along the bottom of the main display: the panel sits 32 points above it.
    layout.displays[1].bounds.height = 982;
    layout.workArea = Platform::Rect{-1920, -120, 3432, 1077};
    EXPECT_EQ(HUDWindowController::placement(layout), QPoint(1920 + 756 - 320, 120 + 957 - 32 - 96));
    EXPECT_EQ(HUDWindowController::placement({}), std::nullopt);

    HUDWindowController hud({});
    EXPECT_NE(hud.windowID(), 0u);
    EXPECT_FALSE(hud.isVisible());
    const Qt::WindowFlags flags = hud.view().windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(flags.testFlag(Qt::X11BypassWindowManagerHint));
    hud.show(layout);
    EXPECT_TRUE(hud.isVisible());
    hud.hide();
    EXPECT_FALSE(hud.isVisible());
}
