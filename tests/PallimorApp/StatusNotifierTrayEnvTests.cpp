// A desktop whose tray draws the icons itself (a StatusNotifier host: KDE Plasma's panel and others on X11). The
// application's icon there is no window of the application and has no place it could read: the press on it lands on
// the tray's panel, and the tray tells the application of the click by activating the icon after the release.
//
// The application runs on a session bus of the test's own, where the stand-in tray is the watcher and host; the test's
// process and the other tests keep the shared one, whose desktop has a tray of the other kind.

#include "Platform/files/CursorTelemetryFiles.h"
#include "tests/PallimorApp/ApplicationEnvFixture.h"
#include "tests/PallimorApp/ScreenReaderRun.h"
#include "tests/support/TestPaths.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

using ApplicationEnvSupport::Geometry;
using ApplicationEnvSupport::waitUntil;

namespace {

class StatusNotifierTrayEnv : public ApplicationEnvSupport::ApplicationEnv {
protected:
    void SetUp() override {
        ApplicationEnv::SetUp();
        const std::string address = "unix:path=" + (temp / "run/desktop-bus").string();
        std::ofstream(temp / "bus.conf") << "<busconfig><type>session</type><listen>" << address
                                         << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                                            "<allow send_destination=\"*\"/><allow receive_sender=\"*\"/>"
                                            "<allow own=\"*\"/></policy></busconfig>";
        bus.start("dbus-daemon",
                  {"--nofork", "--nopidfile", QString::fromStdString("--config-file=" + (temp / "bus.conf").string())});
        ASSERT_TRUE(bus.waitForStarted());
        QElapsedTimer waited;
        waited.start();
        while (!fs::exists(temp / "run/desktop-bus") && waited.elapsed() < 20'000) QThread::msleep(50);
        ASSERT_TRUE(fs::exists(temp / "run/desktop-bus")) << "the session bus did not start";
        // The application and the tray are started with it as their session bus.
        env.set("DBUS_SESSION_BUS_ADDRESS", address);
        tray.setProcessEnvironment(environment());
        tray.start(TestSupport::statusNotifierHostExecutable(), {});
        ASSERT_TRUE(tray.waitForStarted());
        ASSERT_TRUE(trayLine("watching")) << tray.readAllStandardError().toStdString();
    }

    void TearDown() override {
        ApplicationEnv::TearDown(); // the application and the stand-in tray
        stop(bus);
    }

    // The next line of the tray's that begins with `start`, once it has printed it.
    std::optional<std::string> trayLine(const std::string& start) {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 30'000) {
            while (tray.canReadLine()) {
                const std::string line = tray.readLine().trimmed().toStdString();
                if (line.rfind(start, 0) == 0) return line;
            }
            tray.waitForReadyRead(100);
        }
        return std::nullopt;
    }

    // Where the tray shows the application's icon, once the application has registered it.
    std::optional<Geometry> iconPlace() {
        const auto line = trayLine("icon ");
        if (!line) return std::nullopt;
        Geometry icon;
        std::istringstream(line->substr(5)) >> icon.x >> icon.y >> icon.width >> icon.height;
        return icon;
    }

    // The take under way records once its heads-up panel shows: a window of the application beside the tray's icon.
    bool recording() {
        return !waitForWindows(application.processId(), "Pallimor", 30'000, [](const auto& windows) {
                    for (const auto& window : windows)
                        if (geometry(window).height > 30) return true;
                    return false;
                }).empty();
    }

    QProcess bus;
};

} // namespace

// A click on the icon during a take, to open the recorder or its menu, is no click of the take: the take's clicks are
// those on the desktop before and after it.
TEST_F(StatusNotifierTrayEnv, AClickOnTheTrayIconIsNoClickOfTheTake) {
    startApplication();
    const std::optional<Geometry> icon = iconPlace();
    ASSERT_TRUE(icon) << "the application showed no icon in the tray: "
                      << application.readAllStandardError().toStdString();
    const QString iconX = QString::number(icon->x + icon->width / 2),
                  iconY = QString::number(icon->y + icon->height / 2);

    xdotool({"key", "ctrl+shift+r"});
    std::optional<fs::path> marker;
    ASSERT_TRUE(waitUntil([&] { return bool(marker = takeMarker(temp / "home" / "Videos" / "Pallimor")); }))
        << "the record shortcut started a take: " << application.readAllStandardError().toStdString();
    ASSERT_TRUE(recording()) << "the take's panel showed";

    struct Case {
        const char* what;
        const char* button;
        const char* called; // the tray's call after the release
        const char* opened; // the application's window it opens
    };
    const Case cases[] = {
        {"the icon", "1", "called Activate", "Pallimor Recorder"},
        {"the icon's menu", "3", "called ContextMenu", nullptr},
    };
    xdotool({"mousemove", "--sync", "30", "30", "click", "1", "sleep", "0.6"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        xdotool({"mousemove", "--sync", iconX, iconY, "click", c.button});
        ASSERT_TRUE(trayLine(c.called));
        if (c.opened) {
            EXPECT_EQ(waitForOurWindowCount(c.opened, 1).size(), 1u) << "the click reached the application";
        }
        QThread::msleep(600);
        xdotool({"key", "Escape"});
        QThread::msleep(300);
    }
    xdotool({"mousemove", "--sync", "60", "60", "click", "1"});
    xdotool({"sleep", "0.3", "key", "ctrl+shift+r"});
    ASSERT_TRUE(waitUntil([&] { return !fs::exists(*marker); })) << "the record shortcut stopped the take";

    const auto telemetry =
        Platform::readCursorTelemetry(Platform::cursorTelemetryPath(fs::path(*marker).replace_extension(".mp4")));
    std::ostringstream clicks;
    for (const auto& click : telemetry.clicks) clicks << " (" << click.x << ", " << click.y << ")";
    ASSERT_EQ(telemetry.clicks.size(), 2u) << "the desktop's clicks and no other:" << clicks.str();
    EXPECT_NEAR(double(telemetry.clicks[0].x), 30, 2);
    EXPECT_NEAR(double(telemetry.clicks[1].x), 60, 2);
}
