#pragma once

// The real application on an X display of the test's own, as ApplicationEnvTests drive it.

#include "Editor/Project/ProjectStore.h"
#include "PallimorCloud/Service/PallimorConfig.h"
#include "Platform/foundation/TextFormat.h"
#include "app/Onboarding/OnboardingWindowController.h"
#include "tests/PallimorCloud/ScopedEnvironment.h"
#include "tests/support/EditorFixtureFolder.h"
#include "tests/support/FakeBrowser.h"
#include "tests/support/PrivateXDisplay.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace ApplicationEnvSupport {

namespace fs = std::filesystem;

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
};

// The real application on an X display of the test's own (its clicks and keys disturb nobody), with a home, a
// runtime folder and so a single-instance socket of its own, started as a user starts it.
class ApplicationEnv : public testing::Test {
protected:
    void SetUp() override {
        for (const char* folder : {"home/.config", "home/.local/share", "home/.cache", "work"})
            fs::create_directories(temp / folder);
        fs::create_directories(temp / "run");
        fs::permissions(temp / "run", fs::perms::owner_all);
        env.set("DISPLAY", display.name());
        // The test process reads the same folders the application writes.
        env.set("HOME", (temp / "home").string());
        env.set("XDG_CONFIG_HOME", (temp / "home/.config").string());
        env.set("XDG_DATA_HOME", (temp / "home/.local/share").string());
        env.set("XDG_CACHE_HOME", (temp / "home/.cache").string());
        env.set("XDG_RUNTIME_DIR", (temp / "run").string());
        env.set("PALLIMOR_PROFILE", "app-env");
        // A returning user, unless a test is about the first run: the first-run window takes the focus as it
        // opens, which closes a popover opened at the same moment.
        setFirstRunCompleted(true);
    }

    // The started application's own settings file, under this test's home. Not `UserDefaults::standard()`: QSettings
    // keeps the first user folder it saw in this process, which after an earlier test of the suite is that test's.
    std::shared_ptr<QSettings> applicationDefaults() const {
        return std::make_shared<QSettings>(
            QString::fromStdString((temp / "home/.config/Pallimor/Pallimor.ini").string()), QSettings::IniFormat);
    }

    void setFirstRunCompleted(bool completed) const {
        auto defaults = applicationDefaults();
        if (completed)
            defaults->setValue(App::OnboardingWindowController::completedKey, true);
        else
            defaults->remove(App::OnboardingWindowController::completedKey);
        defaults->sync();
    }

    void TearDown() override {
        stop(application);
        stop(tray);
        stop(windowManager);
    }

    static void stop(QProcess& process) {
        if (process.state() == QProcess::NotRunning) return;
        process.terminate();
        if (!process.waitForFinished(10'000)) {
            process.kill();
            process.waitForFinished();
        }
    }

    QProcessEnvironment environment() const {
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "xcb");
        // Qt joins the accessibility bus only when asked, as a desktop with a screen reader asks it.
        if (accessible) environment.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        browser.addTo(environment);
        return environment;
    }

    void startTray() {
        tray.setProcessEnvironment(environment());
        tray.start("trayer", {"--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24",
                              "--expand", "false", "--transparent", "false"});
        ASSERT_TRUE(tray.waitForStarted());
        QElapsedTimer waited;
        waited.start();
        while (!trayIsUp() && waited.elapsed() < 20'000) QThread::msleep(50);
        ASSERT_TRUE(trayIsUp()) << "trayer did not start";
    }

    // A window manager (openbox), which the display of the test's own lacks: it minimises windows and gives them
    // back, and gives the keyboard back to a window when a window over it goes, as on a desktop.
    void startWindowManager() {
        windowManager.setProcessEnvironment(environment());
        windowManager.start("openbox", {"--sm-disable"});
        ASSERT_TRUE(windowManager.waitForStarted());
        auto managed = [] {
            QProcess xprop;
            xprop.start("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"});
            xprop.waitForFinished(30'000);
            return xprop.readAllStandardOutput().contains("window id");
        };
        QElapsedTimer waited;
        waited.start();
        while (!managed() && waited.elapsed() < 30'000) QThread::msleep(100);
        ASSERT_TRUE(managed()) << "openbox did not start";
    }

    // Starts the application and waits until it answers on its socket.
    void startApplication(const QStringList& arguments = {}) {
        application.setProcessEnvironment(environment());
        application.setWorkingDirectory(QString::fromStdString((temp / "work").string()));
        application.start(TestSupport::pallimorExecutable(), arguments);
        ASSERT_TRUE(application.waitForStarted());
        QElapsedTimer waited;
        waited.start();
        while (!fs::exists(temp / "run" / "pallimor-application") && waited.elapsed() < 30'000) QThread::msleep(50);
        ASSERT_TRUE(fs::exists(temp / "run" / "pallimor-application"))
            << application.readAllStandardError().toStdString();
    }

    // The marker of the take in flight in the recordings folder; none before a take starts and after it finished.
    static std::optional<fs::path> takeMarker(const fs::path& folder) {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder, error))
            if (entry.path().extension() == ".recording") return entry.path();
        return std::nullopt;
    }

    // The application launched for a screen reader, and a take begun there by the record shortcut: the take's marker,
    // or nothing when it did not begin.
    std::optional<fs::path> startATakeByShortcut() {
        accessible = true;
        startApplication();
        if (waitForOurWindows("Pallimor Library").empty()) return std::nullopt; // launching did not finish
        xdotool({"key", "ctrl+shift+r"});
        std::optional<fs::path> marker;
        QElapsedTimer waited;
        waited.start();
        while (!(marker = takeMarker(temp / "home" / "Videos" / "Pallimor")) && waited.elapsed() < 30'000)
            QThread::msleep(100);
        return marker;
    }

    // A click of the mouse's `button` on the application's tray icon; false when it shows none.
    bool clickTrayIcon(int button) {
        Geometry icon;
        for (const auto& candidate : waitForOurWindows("Pallimor"))
            if (geometry(candidate).height <= 48) icon = geometry(candidate); // not the panel of a take, nor a menu
        if (icon.width == 0) return false;
        xdotool({"mousemove", "--sync", QString::number(icon.x + icon.width / 2),
                 QString::number(icon.y + icon.height / 2), "click", QString::number(button)});
        return true;
    }

    // The popover a click on the tray icon opened: one window, or none when it did not open.
    std::vector<std::string> openPopoverFromTrayIcon() {
        if (!clickTrayIcon(1)) return {};
        return waitForOurWindowCount("Pallimor Recorder", 1);
    }

    // The status menu the tray icon's other button opened: one window, or none when it did not open.
    std::vector<std::string> openStatusMenuFromTrayIcon() {
        if (!clickTrayIcon(3)) return {};
        auto menus = [](const std::vector<std::string>& windows) {
            std::vector<std::string> taller;
            for (const auto& window : windows)
                if (geometry(window).height > 48) taller.push_back(window);
            return taller;
        };
        return menus(waitForWindows(application.processId(), "Pallimor", 20'000,
                                    [&](const std::vector<std::string>& windows) { return !menus(windows).empty(); }));
    }

    struct Outcome {
        int status = -1;
        std::string out, err;
    };
    Outcome pallimor(const QStringList& arguments) const {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.setWorkingDirectory(QString::fromStdString((temp / "work").string()));
        process.start(TestSupport::pallimorExecutable(), arguments);
        if (!process.waitForFinished(60'000)) {
            process.kill();
            process.waitForFinished();
            return {};
        }
        return {process.exitCode(), process.readAllStandardOutput().toStdString(),
                process.readAllStandardError().toStdString()};
    }

    static std::string xdotool(const QStringList& arguments) {
        QProcess process;
        process.start("xdotool", arguments);
        process.waitForFinished(30'000);
        return process.readAllStandardOutput().toStdString();
    }

    // The visible windows of the application called `title`, once there are any (up to `timeoutMs`).
    std::vector<std::string> waitForOurWindows(const std::string& title, int timeoutMs = 20'000) const {
        return waitForWindowsOf(application.processId(), title, timeoutMs);
    }

    // The same once there are exactly `count` (or what there is after `timeoutMs`): on a busy machine a window being
    // made anew, or one closing, shows beside the other for a moment.
    std::vector<std::string> waitForOurWindowCount(const std::string& title, std::size_t count,
                                                   int timeoutMs = 20'000) const {
        return waitForWindows(application.processId(), title, timeoutMs,
                              [count](const std::vector<std::string>& windows) { return windows.size() == count; });
    }

    // The same of the process `pid` (one the test did not start itself).
    static std::vector<std::string> waitForWindowsOf(qint64 pid, const std::string& title, int timeoutMs = 20'000) {
        return waitForWindows(pid, title, timeoutMs,
                              [](const std::vector<std::string>& windows) { return !windows.empty(); });
    }

    static std::vector<std::string> waitForWindows(qint64 pid, const std::string& title, int timeoutMs,
                                                   const std::function<bool(const std::vector<std::string>&)>& done) {
        QElapsedTimer waited;
        waited.start();
        do {
            std::vector<std::string> windows;
            std::istringstream lines(xdotool({"search", "--onlyvisible", "--pid", QString::number(pid)}));
            for (std::string line; std::getline(lines, line);) {
                if (line.empty()) continue;
                auto name = xdotool({"getwindowname", QString::fromStdString(line)});
                if (name == title + "\n") windows.push_back(line);
            }
            if (done(windows) || waited.elapsed() >= timeoutMs) return windows;
            QThread::msleep(100);
        } while (true);
    }

    // A project of the store, made before the application starts, with the fixture's movie as its take, made and
    // changed at `date` (ISO 8601), by which the library orders it.
    void addProject(const std::string& title, const std::string& date = "2024-03-01T09:00:00Z") const {
        fs::create_directories(temp / "media");
        const fs::path movie = temp / "media" / (title + ".mp4");
        fs::copy_file(TestSupport::editorFixture().screenVideo, movie, fs::copy_options::overwrite_existing);
        Editor::ProjectStore store(PallimorCloud::PallimorConfig::projectsDirectory());
        store.create({movie.string(), std::nullopt, std::nullopt, std::nullopt, title}, Platform::newUuidString(),
                     title, date, date, std::nullopt);
    }

    static bool trayIsUp() { return !xdotool({"search", "--onlyvisible", "--class", "trayer"}).empty(); }

    static Geometry geometry(const std::string& window) {
        std::istringstream lines(xdotool({"getwindowgeometry", "--shell", QString::fromStdString(window)}));
        Geometry result;
        for (std::string line; std::getline(lines, line);) {
            auto equals = line.find('=');
            if (equals == std::string::npos) continue;
            int value = std::stoi(line.substr(equals + 1));
            auto key = line.substr(0, equals);
            if (key == "X") result.x = value;
            if (key == "Y") result.y = value;
            if (key == "WIDTH") result.width = value;
            if (key == "HEIGHT") result.height = value;
        }
        return result;
    }

    TestSupport::TempDir temp;
    TestSupport::FakeBrowser browser{temp.path()};
    CloudTests::ScopedEnvironment env;
    TestSupport::PrivateXDisplay display;
    QProcess tray;
    QProcess windowManager;
    QProcess application;
    bool accessible = false;
};

} // namespace ApplicationEnvSupport
