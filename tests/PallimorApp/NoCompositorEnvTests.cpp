// On an X desktop without a compositing manager the transparent pixels of a window show black. The area overlay and
// the first-run window still show the desktop beneath them there: read back from the X screen over a window of one
// known colour, on a display of the test's own (no window manager, no compositing manager).

#include "tests/PallimorApp/ChildOnPrivateDisplay.h"

#include "Platform/x11/X11Compositing.h"
#include "Platform/x11/X11Displays.h"
#include "Platform/x11/X11Screenshot.h"
#include "app/Onboarding/OnboardingView.h"
#include "app/Onboarding/OnboardingWindowController.h"
#include "app/Overlays/AreaSelectionOverlayController.h"
#include "app/Overlays/AreaSelectionOverlayView.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QSettings>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

namespace {

constexpr const char* childVariable = "PALLIMOR_NO_COMPOSITOR_CHILD";
const QColor desktopColour(250, 200, 40);

// The "desktop": one window of one colour over the whole screen.
class DesktopStandIn : public QWidget {
public:
    DesktopStandIn() {
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        setGeometry(0, 0, 1920, 1080);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), desktopColour); }
};

void showDesktop(DesktopStandIn& desktop) {
    desktop.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&desktop));
    QTest::qWait(300); // painted and flushed to the server
}

// The whole screen as the X server shows it; kept in PALLIMOR_SNAPSHOT_DIR, when set, for a look.
QImage screenNow(const char* snapshotName) {
    const Platform::DisplayLayout layout = Platform::X11Displays::current();
    const Platform::Display& display = layout.displays.front();
    QImage screen =
        Platform::X11Screenshot::captureDisplay(display.id, int(display.bounds.width), int(display.bounds.height));
    if (const char* dir = std::getenv("PALLIMOR_SNAPSHOT_DIR"))
        screen.save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QString::fromLatin1(snapshotName));
    return screen;
}

void expectNear(const QColor& seen, const QColor& expected, const char* where) {
    EXPECT_NEAR(seen.red(), expected.red(), 8) << where;
    EXPECT_NEAR(seen.green(), expected.green(), 8) << where;
    EXPECT_NEAR(seen.blue(), expected.blue(), 8) << where;
}

} // namespace

// Runs only as the child of NoCompositorEnv, on the X display.
TEST(NoCompositorChild, TheAreaOverlayDimsTheDesktop) {
    if (!std::getenv(childVariable)) GTEST_SKIP() << "runs only as the child of NoCompositorEnv";
    ASSERT_FALSE(Platform::x11CompositingManagerRuns());
    DesktopStandIn desktop;
    showDesktop(desktop);
    std::cout << "desktop shown" << std::endl;

    QElapsedTimer grabbing;
    grabbing.start();
    const Platform::DisplayLayout layout = Platform::X11Displays::current();
    (void)Platform::X11Screenshot::captureDisplay(layout.displays.front().id, 1920, 1080);
    std::cout << "one still of the screen took " << grabbing.elapsed() << " ms" << std::endl;

    App::AreaSelectionOverlayController overlay([](CaptureEngine::CaptureArea, uint32_t) {}, [] {});
    overlay.present(layout);
    ASSERT_EQ(overlay.windows().size(), 1u);
    App::AreaSelectionOverlayView* view = overlay.windows().front();
    ASSERT_TRUE(TestSupport::pumpUntil([view] { return view->isVisible(); }, 10'000));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    QTest::qWait(300);
    const QImage screen = screenNow("no-compositor-area-overlay.png");
    // The overlay's dimming: black-violet at 0.6 over the desktop's colour, not black.
    const QColor dimmed(qRound(0.4 * desktopColour.red() + 0.6 * 8), qRound(0.4 * desktopColour.green() + 0.6 * 6),
                        qRound(0.4 * desktopColour.blue() + 0.6 * 10));
    expectNear(screen.pixelColor(60, 60), dimmed, "top left");
    expectNear(screen.pixelColor(1500, 300), dimmed, "right");
    std::cout << "overlay dims the desktop" << std::endl;
}

// Runs only as the child of NoCompositorEnv, on the X display.
TEST(NoCompositorChild, TheFirstRunWindowShowsTheDesktopBesideItsCard) {
    if (!std::getenv(childVariable)) GTEST_SKIP() << "runs only as the child of NoCompositorEnv";
    DesktopStandIn desktop;
    showDesktop(desktop);
    TestSupport::TempDir temp;
    App::OnboardingModel::Environment environment;
    environment.defaults =
        std::make_shared<QSettings>(QString::fromStdString((temp / "defaults.conf").string()), QSettings::IniFormat);
    environment.probe = [] { return App::PermissionsService::Snapshot(); };
    environment.recordingsFolder = [] { return std::string("~/Videos/Pallimor"); };
    App::OnboardingWindowController onboarding(std::move(environment));
    onboarding.show();
    QWidget* window = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == QStringLiteral("onboardingWindow")) window = top;
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QTest::qWait(500);
    const QImage screen = screenNow("no-compositor-first-run.png");
    const QRect frame = window->geometry();
    const int margin = App::OnboardingView::shadowMargin;
    expectNear(screen.pixelColor(frame.topLeft() + QPoint(4, 4)), desktopColour, "the shadow's margin");
    expectNear(screen.pixelColor(frame.topLeft() + QPoint(margin + 1, margin + 1)), desktopColour,
               "outside the card's rounded corner");
    expectNear(screen.pixelColor(frame.bottomRight() - QPoint(4, 4)), desktopColour, "the far corner");
    const QColor card = screen.pixelColor(frame.center());
    EXPECT_GT(std::abs(card.red() - desktopColour.red()) + std::abs(card.blue() - desktopColour.blue()), 60)
        << "the card itself shows";
    std::cout << "first-run window shows the desktop" << std::endl;
}

TEST(NoCompositorEnv, TheOverlayAndTheFirstRunWindowShowTheDesktopNotBlack) {
    TestSupport::runChildOnPrivateDisplay(
        childVariable, "NoCompositorChild.*", 120'000,
        {"desktop shown", "overlay dims the desktop", "first-run window shows the desktop"});
}
