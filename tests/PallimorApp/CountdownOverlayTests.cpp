#include "app/Overlays/AreaSelectionOverlayController.h"
#include "app/Overlays/CountdownOverlayController.h"
#include "app/Overlays/CountdownOverlayView.h"
#include "app/Shell/LiveRecorderWindows.h"

#include "tests/support/BlockOn.h"
#include "tests/support/PumpUntil.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>

using App::CountdownOverlayController;

namespace {

Platform::DisplayLayout countdownDisplays() {
    Platform::DisplayLayout layout;
    layout.displays.push_back({21, "main", {0, 0, 1280, 720}, {0, 0, 1280, 720}, 1, true});
    layout.displays.push_back({22, "side", {1280, 0, 800, 600}, {1280, 120, 800, 600}, 1, false});
    return layout;
}

// Generous: the machine may be busy.
constexpr int countdownDeadlineMs = 20'000;

struct Calls {
    int completes = 0;
    int cancels = 0;
    bool windowGoneAtCallback = false;
};

} // namespace

TEST(CountdownOverlay, CountsDownAndCompletesOnceAfterClosing) {
    Calls calls;
    CountdownOverlayController* self = nullptr;
    CountdownOverlayController countdown(
        22,
        [&] {
            ++calls.completes;
            calls.windowGoneAtCallback = self->window() == nullptr;
        },
        [&] { ++calls.cancels; });
    self = &countdown;
    countdown.present(countdownDisplays());
    ASSERT_NE(countdown.window(), nullptr);
    EXPECT_EQ(countdown.window()->geometry(), QRect(1280, 120, 800, 600));
    EXPECT_EQ(countdown.window()->remaining(), 3);
    EXPECT_TRUE(TestSupport::pumpUntil([&] { return countdown.remaining() == 1; }, countdownDeadlineMs));
    EXPECT_EQ(calls.completes, 0);
    EXPECT_TRUE(TestSupport::pumpUntil([&] { return calls.completes > 0; }, countdownDeadlineMs));
    EXPECT_TRUE(calls.windowGoneAtCallback);
    countdown.cancel();
    EXPECT_EQ(calls.completes, 1);
    EXPECT_EQ(calls.cancels, 0);
}

TEST(CountdownOverlay, EscAbandonsTheStart) {
    Calls calls;
    CountdownOverlayController countdown(
        21, [&] { ++calls.completes; }, [&] { ++calls.cancels; });
    countdown.present(countdownDisplays());
    countdown.cancel();
    countdown.cancel();
    EXPECT_EQ(countdown.window(), nullptr);
    // A tick already due would find the count finished.
    QApplication::processEvents();
    EXPECT_EQ(calls.cancels, 1);
    EXPECT_EQ(calls.completes, 0);
}

TEST(CountdownOverlay, ChoosesItsDisplay) {
    struct Case {
        uint32_t displayID;
        Platform::DisplayLayout layout;
        std::optional<QRect> geometry; // none: no overlay, completed at once
    };
    Platform::DisplayLayout noPrimary = countdownDisplays();
    noPrimary.displays[0].isPrimary = false;
    std::swap(noPrimary.displays[0], noPrimary.displays[1]);
    const Case cases[] = {
        {22, countdownDisplays(), QRect(1280, 120, 800, 600)},
        {99, countdownDisplays(), QRect(0, 0, 1280, 720)}, // unknown: the main display
        {99, noPrimary, QRect(1280, 120, 800, 600)},       // no main display: the first
        {21, Platform::DisplayLayout{}, std::nullopt},
    };
    for (const Case& c : cases) {
        int completes = 0;
        CountdownOverlayController countdown(
            c.displayID, [&] { ++completes; }, [] {});
        countdown.present(c.layout);
        if (c.geometry) {
            ASSERT_NE(countdown.window(), nullptr) << c.displayID;
            EXPECT_EQ(countdown.window()->geometry(), *c.geometry) << c.displayID;
            EXPECT_EQ(completes, 0);
        } else {
            EXPECT_EQ(countdown.window(), nullptr);
            EXPECT_EQ(completes, 1);
        }
    }
}

TEST(CountdownOverlay, NeverTakesTheFocus) {
    CountdownOverlayController countdown(
        21, [] {}, [] {});
    countdown.present(countdownDisplays());
    const Qt::WindowFlags flags = countdown.window()->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(flags.testFlag(Qt::X11BypassWindowManagerHint));
    EXPECT_TRUE(countdown.window()->testAttribute(Qt::WA_ShowWithoutActivating));
}

// Renders the count; with PALLIMOR_SNAPSHOT_DIR set it is also written there for a look.
TEST(CountdownOverlay, DrawsTheNumberInADisc) {
    App::CountdownOverlayView view(2);
    view.resize(800, 600);
    const QImage image = view.grab().toImage();
    if (const char* dir = std::getenv("PALLIMOR_SNAPSHOT_DIR"))
        image.save(QString::fromLocal8Bit(dir) + QStringLiteral("/countdown.png"));
    EXPECT_NEAR(image.pixelColor(10, 10).alphaF(), 0.28, 0.02);
    EXPECT_GT(image.pixelColor(400, 300 - 100).alphaF(), 0.6); // inside the disc
}

TEST(LiveRecorderWindows, TheAreaChosenIsHandedBack) {
    auto surfaces = std::make_shared<App::LiveRecorderWindows>(countdownDisplays);
    QTimer::singleShot(0, [&] {
        QWidget* side = surfaces->areaOverlay()->windows()[1];
        auto send = [side](QEvent::Type type, QPointF p) {
            QMouseEvent event(type, p, side->mapToGlobal(p), Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(side, &event);
        };
        send(QEvent::MouseButtonPress, {100, 100});
        send(QEvent::MouseMove, {200, 150});
        send(QEvent::MouseMove, {420, 340});
        send(QEvent::MouseButtonRelease, {420, 340});
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(side, &enter);
    });
    const auto choice = TestSupport::blockOn(surfaces->chooseArea());
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->displayID, 22u);
    EXPECT_EQ(choice->area, (CaptureEngine::CaptureArea{1380, 600 - 340, 320, 240}));
    EXPECT_TRUE(TestSupport::pumpUntil([&] { return surfaces->areaOverlay() == nullptr; }, countdownDeadlineMs));
}

TEST(LiveRecorderWindows, EscDuringTheCountAnswersFalse) {
    auto surfaces = std::make_shared<App::LiveRecorderWindows>(countdownDisplays);
    QTimer::singleShot(0, [&] {
        EXPECT_FALSE(surfaces->excludedWindowIDs().empty());
        surfaces->countdown()->cancel();
    });
    EXPECT_FALSE(TestSupport::blockOn(surfaces->countDown(21, 3)));
}
