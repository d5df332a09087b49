#include "app/Overlays/HUDView.h"
#include "app/Overlays/HUDWindowController.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>

using App::HUDView;
using App::HUDWindowController;
using HUDKit::HUDViewState;

// Rectangles read as numbers in a failure.
static void PrintTo(const QRect& r, std::ostream* out) {
    *out << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height();
}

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

HUDViewState paused(HUDViewState state) {
    state.mode = HUDViewState::Mode::paused;
    return state;
}

// The panel's control a screen reader calls `name`; null when none shows.
QAbstractButton* control(const HUDView& view, const QString& name) {
    for (QAbstractButton* button : view.findChildren<QAbstractButton*>())
        if (button->accessibleName() == name && button->isVisibleTo(&view)) return button;
    return nullptr;
}

// A click of the pointer where the panel shows `at`, on whatever stands there.
void clickAt(HUDView& view, QPoint at) {
    QWidget* target = view.childAt(at);
    if (target == nullptr) target = &view;
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(&view, at));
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
    const QRectF withMeter = view.pillRect();
    view.setState(recording(false, true));
    const double withChip = view.pillRect().width();
    view.setState(paused(recording(true, false)));
    const QRectF whilePaused = view.pillRect();
    EXPECT_LT(bare, withMeter.width());
    EXPECT_LT(withMeter.width(), withChip);
    EXPECT_LT(withMeter.width(), whilePaused.width()); // the "Paused" label
    EXPECT_EQ(whilePaused.height(), 48);
    EXPECT_EQ(whilePaused.bottom(), 96 - 24);
    // Centred while recording; pausing grows it on the leading side only.
    EXPECT_NEAR(withMeter.center().x(), 320, 0.5);
    EXPECT_EQ(whilePaused.right(), withMeter.right());
    // An elapsed time of 100 minutes with the missing-input chip, paused: the widest pill still fits the panel.
    HUDViewState widest = paused(recording(false, true));
    widest.elapsedText = "100:00";
    view.setState(widest);
    EXPECT_GE(view.pillRect().left(), 0);
    EXPECT_LE(view.pillRect().right(), 640);
}

TEST(HUDView, EachButtonCallsItsAction) {
    std::string called;
    HUDView view({[&] { called += "pause "; }, [&] { called += "resume "; }, [&] { called += "stop "; },
                  [&] { called += "discard "; }});
    view.setState(recording(true, false));
    view.show();
    const QRectF pill = view.pillRect();
    const int mid = int(pill.center().y());
    // From the right: the stop pill, then pause or resume and discard, 43 points apart.
    clickAt(view, QPoint(int(pill.right()) - 30, mid));
    clickAt(view, QPoint(int(pill.left()) + 5, mid));        // the dot: nothing
    clickAt(view, QPoint(int(pill.right()) - 30, mid - 40)); // above the pill: nothing
    EXPECT_EQ(called, "stop ");
}

// Pausing keeps every button where it stood: Resume takes Pause's place exactly, so the same spot clicked twice
// pauses and resumes, whatever the microphone area shows.
TEST(HUDView, ResumeStandsWherePauseStood) {
    for (const HUDViewState& state : {recording(true, false), recording(false, true), recording(false, false)}) {
        SCOPED_TRACE(state.micMeterVisible ? "meter" : state.micInputMissing ? "chip" : "no microphone");
        std::string called;
        HUDView view({[&] { called += "pause "; }, [&] { called += "resume "; }, [&] { called += "stop "; },
                      [&] { called += "discard "; }});
        view.setState(state);
        view.show();
        QAbstractButton* pause = control(view, "Pause");
        ASSERT_NE(pause, nullptr);
        const QRect pauseAt = pause->geometry();
        const QRect discardAt = control(view, "Discard recording")->geometry();
        const QRect stopAt = control(view, "Stop")->geometry();
        clickAt(view, pauseAt.center());
        view.setState(paused(state)); // as the recorder publishes it
        ASSERT_EQ(control(view, "Pause"), nullptr);
        QAbstractButton* resume = control(view, "Resume");
        ASSERT_NE(resume, nullptr);
        EXPECT_EQ(resume->geometry(), pauseAt);
        EXPECT_EQ(control(view, "Discard recording")->geometry(), discardAt);
        EXPECT_EQ(control(view, "Stop")->geometry(), stopAt);
        clickAt(view, pauseAt.center());
        EXPECT_EQ(called, "pause resume ");
    }
}

// Each control is a button of its own with a name and a tooltip, pressed through the accessibility tree as a
// screen reader presses it; each press calls its one action once.
TEST(HUDView, AScreenReaderFindsAndPressesEachButton) {
    std::string called;
    HUDView view({[&] { called += "pause "; }, [&] { called += "resume "; }, [&] { called += "stop "; },
                  [&] { called += "discard "; }});
    view.setState(recording(true, false));
    view.show();
    QAccessibleInterface* panel = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->text(QAccessible::Name).isEmpty()) << "the panel has a name";
    auto press = [&](const QString& name) {
        for (int i = 0; i < panel->childCount(); ++i) {
            QAccessibleInterface* child = panel->child(i);
            if (child->text(QAccessible::Name) != name || child->state().invisible) continue;
            EXPECT_EQ(child->role(), QAccessible::Button) << name.toStdString();
            QAccessibleActionInterface* action = child->actionInterface();
            if (action == nullptr) return false;
            action->doAction(QAccessibleActionInterface::pressAction());
            QTest::qWait(300); // a press through the tree is an animated click
            return true;
        }
        return false;
    };
    ASSERT_TRUE(press("Pause"));
    view.setState(paused(recording(true, false)));
    ASSERT_TRUE(press("Resume"));
    ASSERT_TRUE(press("Discard recording"));
    ASSERT_TRUE(press("Stop"));
    EXPECT_EQ(called, "pause resume discard stop ");
    EXPECT_EQ(control(view, "Discard recording")->toolTip(), "Discard recording");
    EXPECT_EQ(control(view, "Resume")->toolTip(), "Resume");
    EXPECT_EQ(control(view, "Stop")->toolTip(), "Stop recording");
    for (QAbstractButton* button : view.findChildren<QAbstractButton*>())
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus) << "the panel never takes the focus";

    if (const char* dir = std::getenv("PALLIMOR_SNAPSHOT_DIR")) {
        const QString folder = QString::fromLocal8Bit(dir);
        view.grab().toImage().save(folder + QStringLiteral("/hud-paused.png"));
        view.setState(recording(true, false, 0.6));
        view.grab().toImage().save(folder + QStringLiteral("/hud-recording.png"));
        view.setState(recording(false, true));
        view.grab().toImage().save(folder + QStringLiteral("/hud-no-input.png"));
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
