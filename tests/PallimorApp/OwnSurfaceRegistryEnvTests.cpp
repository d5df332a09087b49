// A press on one of the application's windows is no click of a take, even when the window has gone by the time the
// take judges the press: the heads-up panel's Stop hides the panel as the take ends, at times before the take has
// looked where the press landed. Here each judgement is held until the window has gone, so that order is the one
// every run sees.
//
// The windows and the pointer need a real display and the test executable runs on the offscreen platform: the work
// runs in a child process of this executable on an X display of its own (xcb), which reports each case on standard
// output.

#include "tests/PallimorApp/ChildOnPrivateDisplay.h"

#include "CaptureEngine/Pointer/CursorTelemetryRecorder.h"
#include "CaptureEngine/Pointer/OwnSurfaces.h"
#include "Platform/foundation/HostClock.h"
#include "app/Shell/OwnSurfaceRegistry.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestWindows.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>

using CaptureEngine::CursorTelemetryRecorder;
using TestSupport::pumpFor;
using TestSupport::pumpUntil;
using TestSupport::xdotool;

namespace {

constexpr const char* childVariable = "PALLIMOR_OWN_SURFACE_REGISTRY_CHILD";

} // namespace

// Runs only as the child of OwnSurfaceRegistryEnv, on the X display.
TEST(OwnSurfaceRegistryChild, APressOnAWindowItHidesIsNoClickOfTheTake) {
    if (!std::getenv(childVariable)) GTEST_SKIP() << "runs only as the child of OwnSurfaceRegistryEnv";
    const std::string display = qEnvironmentVariable("DISPLAY").toStdString();
    TestSupport::TempDir folder;
    // A stand-in for the heads-up panel: above the other windows, out of the window manager's hands, and hidden by
    // its one button as Stop hides the panel.
    QPushButton stop("Stop");
    stop.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                        Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus);
    stop.setGeometry(800, 900, 200, 60);
    QObject::connect(&stop, &QPushButton::clicked, &stop, &QWidget::hide);

    struct Case {
        const char* what;
        bool polling; // the buttons looked at every few milliseconds rather than told by events
        bool onStop;  // else on the desktop beside the panel
        size_t clicks;
    };
    const Case cases[] = {
        {"Stop, told by events", false, true, 0},
        {"Stop, found by polling", true, true, 0},
        {"the desktop, told by events", false, false, 1},
        {"the desktop, found by polling", true, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stop.show();
        const auto panel = uint32_t(stop.winId());
        ASSERT_TRUE(pumpUntil([&] { return TestSupport::TestWindows(display).showsWhole(panel); }, 20'000));
        // Told of the application's windows and presses as a take is, with each judgement of a press on Stop held
        // until the server shows the panel no more.
        const auto judge =
            CaptureEngine::OwnSurfaces::at(
                {}, {}, {App::OwnSurfaceRegistry::windowsNow(), App::OwnSurfaceRegistry::pressesNow(), {}})
                .onSurfaces;
        auto heldJudge = [judge, display, panel,
                          held = c.onStop](const CaptureEngine::CursorTelemetryLog::Press& press) {
            if (held)
                TestSupport::eventually([&] { return !TestSupport::TestWindows(display).showsWhole(panel); },
                                        std::chrono::seconds(30));
            return judge(press);
        };
        CursorTelemetryRecorder recorder({0, 0, 1920, 1080}, {},
                                         c.polling ? CursorTelemetryRecorder::systemPointerSource()
                                                   : CursorTelemetryRecorder::PointerSource(),
                                         nullptr, nullptr, folder.path(), {heldJudge, {}});
        const Platform::MediaTime videoStart = Platform::HostClock::now();
        recorder.start();

        const QPoint at = c.onStop ? stop.geometry().center() : QPoint(200, 200);
        // From the corner first: xdotool's --sync waits for the pointer to move.
        xdotool({"mousemove", "--sync", "0", "0", "mousemove", "--sync", QString::number(at.x()),
                 QString::number(at.y()), "mousedown", "1", "sleep", "0.05", "mouseup", "1"});
        if (c.onStop) {
            EXPECT_TRUE(pumpUntil([&] { return !stop.isVisible(); }, 20'000)) << "Stop hid the panel";
        }
        pumpFor(300); // the press reaches the take
        recorder.stop();
        EXPECT_EQ(recorder.clickDiagnostics().fromSystemEvents, !c.polling);
        EXPECT_EQ(recorder.payload(videoStart).clicks.size(), c.clicks);
        std::cout << c.what << std::endl;
    }
}

TEST(OwnSurfaceRegistryEnv, APressOnAWindowItHidesIsNoClickOfTheTake) {
    // The pointer and the windows of this test are nobody else's.
    TestSupport::runChildOnPrivateDisplay(childVariable,
                                          "OwnSurfaceRegistryChild.APressOnAWindowItHidesIsNoClickOfTheTake", 120'000,
                                          {"Stop, told by events", "Stop, found by polling",
                                           "the desktop, told by events", "the desktop, found by polling"});
}
