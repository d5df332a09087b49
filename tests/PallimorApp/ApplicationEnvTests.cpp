#include "CaptureEngine/Movie/RecoveryService.h"
#include "Editor/Project/ProjectStore.h"
#include "PallimorCloud/Account/TokenStore.h"
#include "PallimorCloud/Service/PallimorConfig.h"
#include "Platform/desktop/HandlerRegistration.h"
#include "Platform/files/CursorTelemetryFiles.h"
#include "Platform/foundation/TextFormat.h"
#include "Platform/x11/X11Connection.h"
#include "Platform/x11/X11Displays.h"
#include "Platform/x11/X11GlobalShortcut.h"
#include "Platform/x11/X11Windows.h"
#include "app/Library/PallimorDocument.h"
#include "app/Onboarding/OnboardingView.h"
#include "app/Onboarding/OnboardingWindowController.h"
#include "app/Shell/ApplicationBus.h"
#include "app/System/PermissionsService.h"
#include "tests/PallimorApp/ApplicationEnvFixture.h"
#include "tests/PallimorApp/ScreenReaderRun.h"
#include "tests/PallimorCloud/ScopedEnvironment.h"
#include "tests/support/CommandLineProbe.h"
#include "tests/support/EditorFixtureFolder.h"
#include "tests/support/FakeBrowser.h"
#include "tests/support/FolderContents.h"
#include "tests/support/LoopbackHttpService.h"
#include "tests/support/ProcessSignal.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestWindows.h"
#include "tests/support/WaitingLogin.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <tuple>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;
using Reply = TestSupport::LoopbackHttpService::Reply;

using ApplicationEnvSupport::ApplicationEnv;
using ApplicationEnvSupport::Geometry;
using ApplicationEnvSupport::ReaderRun;
using ApplicationEnvSupport::readScreen;
using ApplicationEnvSupport::waitUntil;

TEST_F(ApplicationEnv, TrayIconClickShowsThePopoverUnderIt) {
    startTray();
    startApplication();
    auto icons = waitForOurWindowCount("Pallimor", 1);
    ASSERT_EQ(icons.size(), 1u) << "the tray icon";
    auto icon = geometry(icons[0]);
    EXPECT_LE(icon.y, 24) << "inside the tray at the top of the screen";

    xdotool({"mousemove", "--sync", QString::number(icon.x + icon.width / 2), QString::number(icon.y + icon.height / 2),
             "click", "1"});
    auto popovers = waitForOurWindowCount("Pallimor Recorder", 1);
    ASSERT_EQ(popovers.size(), 1u);
    auto popover = geometry(popovers[0]);
    EXPECT_GE(popover.y, icon.y + icon.height) << "below the icon";
    EXPECT_LE(popover.x, icon.x + icon.width);
    EXPECT_GE(popover.x + popover.width, icon.x) << "under it, not beside it";

    // A second click on the icon closes it again.
    xdotool({"click", "1"});
    EXPECT_TRUE(waitForOurWindowCount("Pallimor Recorder", 0).empty());
    // And the next click is a new one: it opens it again.
    QThread::msleep(600);
    xdotool({"click", "1"});
    EXPECT_EQ(waitForOurWindowCount("Pallimor Recorder", 1).size(), 1u);
}

namespace {

// A screen reader's view of the application through AT-SPI: finds each named object on screen under the
// application's root, checks the state an argument asks of it ("Name|checked", "Name|unchecked" or
// "Name|checkable": a check box, radio button or toggle button), then presses the last one through its action. Prints
// what it did not find or what read otherwise; exits 0 when all was found as asked and pressed.
constexpr const char* screenReader = R"(
import sys, time, pyatspi

asked = [argument.partition("|") for argument in sys.argv[1:]]
wanted = [name for name, _, _ in asked]

def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)

def named(root):
    found, stack = {}, [root]
    while stack:
        node = stack.pop()
        try:
            if node.name in wanted and showing(node) and node.name not in found:
                found[node.name] = node
            stack.extend(child for child in node if child is not None)
        except Exception:
            pass
    return found

found, deadline = {}, time.time() + 30
while time.time() < deadline:
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "Pallimor":
            found = named(app)
    if len(found) == len(wanted):
        break
    time.sleep(0.5)
missing = [name for name in wanted if name not in found]
if missing:
    print("not found: " + ", ".join(missing))
    sys.exit(1)
for name, _, state in asked:
    if not state:
        continue
    read = found[name].getState()
    # Qt 6.4's bridge exports no CHECKABLE state: a checkable role says it.
    checkable = read.contains(pyatspi.STATE_CHECKABLE) or found[name].getRole() in (
        pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_RADIO_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON)
    checked = read.contains(pyatspi.STATE_CHECKED)
    if not checkable or (state == "checked" and not checked) or (state == "unchecked" and checked):
        print(name + " does not read as " + state + ": " + str(found[name].getRoleName()) + ", " +
              ", ".join(str(s) for s in read.getStates()))
        sys.exit(1)
found[wanted[-1]].queryAction().doAction(0)
)";

} // namespace

// A screen reader reaches the open popover: its source choice (the chosen source read as checked), its display, its
// switches (read as switches) and Start Recording, which starts a take when pressed through the reader.
TEST_F(ApplicationEnv, AScreenReaderFindsThePopoversControlsAndStartsATakeWithIt) {
    accessible = true;
    startTray();
    startApplication();
    auto icons = waitForOurWindowCount("Pallimor", 1);
    ASSERT_EQ(icons.size(), 1u) << "the tray icon";
    auto icon = geometry(icons[0]);
    xdotool({"mousemove", "--sync", QString::number(icon.x + icon.width / 2), QString::number(icon.y + icon.height / 2),
             "click", "1"});
    ASSERT_EQ(waitForOurWindowCount("Pallimor Recorder", 1).size(), 1u);

    Platform::X11Connection connection(display.name());
    auto displays = Platform::X11Displays::read(connection).displays;
    ASSERT_FALSE(displays.empty());
    QProcess reader;
    reader.setProcessEnvironment(environment());
    reader.start("/usr/bin/python3", {"-c", screenReader, "Display|checked", "Window|unchecked", "Area|unchecked",
                                      QString::fromStdString(displays.front().name) + "|checkable",
                                      "Microphone|checkable", "System audio|checkable", "Start Recording"});
    ASSERT_TRUE(reader.waitForFinished(60'000));
    ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardOutput().toStdString()
                                    << reader.readAllStandardError().toStdString();

    auto folder = temp / "home" / "Videos" / "Pallimor";
    auto take = [&] {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder, error))
            if (entry.path().extension() == ".recording") return true;
        return false;
    };
    QElapsedTimer waited;
    waited.start();
    while (!take() && waited.elapsed() < 30'000) QThread::msleep(100);
    EXPECT_TRUE(take()) << "pressing Start Recording started a take: "
                        << application.readAllStandardError().toStdString();
}

// A desktop's logout sends one SIGTERM: it ends the application whether or not the popover is open.
TEST_F(ApplicationEnv, OneSigtermEndsTheApplicationWithThePopoverOpenOrClosed) {
    startTray();
    for (bool popoverOpen : {false, true}) {
        SCOPED_TRACE(popoverOpen ? "popover open" : "popover closed");
        startApplication();
        auto icons = waitForOurWindowCount("Pallimor", 1);
        ASSERT_EQ(icons.size(), 1u) << "the tray icon";
        if (popoverOpen) {
            auto icon = geometry(icons[0]);
            xdotool({"mousemove", "--sync", QString::number(icon.x + icon.width / 2),
                     QString::number(icon.y + icon.height / 2), "click", "1"});
            ASSERT_EQ(waitForOurWindowCount("Pallimor Recorder", 1).size(), 1u);
        }
        TestSupport::signalProcess(application, SIGTERM);
        EXPECT_TRUE(application.waitForFinished(5'000)) << "still running 5 s after one SIGTERM";
        EXPECT_EQ(application.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(application.exitCode(), 0);
        stop(application);
    }
}

TEST_F(ApplicationEnv, WithoutATrayTheLibraryWindowOpens) {
    startApplication();
    EXPECT_FALSE(waitForOurWindows("Pallimor Library").empty());
    EXPECT_TRUE(waitForOurWindows("Pallimor", 0).empty()) << "no tray icon";
}

// A take whose process is killed outright comes back as an interrupted project at the next start, and only once:
// the marker goes only after the project is registered, so a third start finds nothing left to add.
TEST_F(ApplicationEnv, ATakeKilledMidRecordingAppearsInTheLibraryAsInterruptedExactlyOnce) {
    startApplication();
    ASSERT_FALSE(waitForOurWindows("Pallimor Library").empty());
    auto folder = temp / "home" / "Videos" / "Pallimor";
    auto marker = [&]() -> std::optional<fs::path> {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder, error))
            if (entry.path().extension() == ".recording") return entry.path();
        return std::nullopt;
    };
    xdotool({"key", "ctrl+shift+r"});
    QElapsedTimer waited;
    waited.start();
    while (!marker() && waited.elapsed() < 30'000) QThread::msleep(100);
    ASSERT_TRUE(marker()) << application.readAllStandardError().toStdString();
    // Until a fragment with pictures is on disk: a take killed before that has nothing to recover.
    auto movie = fs::path(*marker()).replace_extension(".mp4");
    auto playable = [&] {
        auto reading = CaptureEngine::RecoveryService::probeMovie(movie);
        return reading.videoTrackCount.value_or(0) > 0 && reading.duration.value_or(0) > 0.5;
    };
    waited.restart();
    while (!playable() && waited.elapsed() < 60'000) QThread::msleep(250);
    ASSERT_TRUE(playable()) << application.readAllStandardError().toStdString();
    application.kill(); // SIGKILL: no handler runs, the take is left as it stood
    ASSERT_TRUE(application.waitForFinished(20'000));
    ASSERT_TRUE(marker()) << "the killed take keeps its marker";

    Editor::ProjectStore store(PallimorCloud::PallimorConfig::projectsDirectory());
    auto interrupted = [&] {
        int count = 0;
        for (const auto& item : store.projects())
            if (item.interruptedCause == "recording stopped unexpectedly") ++count;
        return count;
    };
    for (int start = 0; start < 2; ++start) {
        startApplication();
        ASSERT_FALSE(waitForOurWindows("Pallimor Library").empty());
        waited.restart();
        while (interrupted() == 0 && waited.elapsed() < 30'000) QThread::msleep(100);
        QThread::msleep(1000); // time for a second registration, were there to be one
        EXPECT_EQ(interrupted(), 1) << "start " << start + 2;
        EXPECT_EQ(store.projects().size(), 1u);
        EXPECT_FALSE(marker()) << "registered: the marker is gone";
        stop(application);
    }
    auto projects = store.projects();
    ASSERT_EQ(projects.size(), 1u);
    EXPECT_EQ(projects[0].title, "Recording");
    ASSERT_TRUE(projects[0].recordingPath);
    EXPECT_EQ(fs::path(*projects[0].recordingPath).parent_path(), folder);
}

TEST_F(ApplicationEnv, LaterStartsHandTheirBundleAndSignInCallbackToTheRunningApplication) {
    startApplication();

    // A bundle exported by another store, named relative to the second start's working folder.
    Editor::ProjectStore other(temp / "elsewhere");
    fs::copy_file(TestSupport::editorFixture().screenVideo, temp / "take.mp4");
    auto id = Platform::newUuidString();
    other.create({(temp / "take.mp4").string(), std::nullopt, std::nullopt, std::nullopt, "take"}, id, "Handed over",
                 "2024-03-01T09:00:00Z", "2024-03-01T09:00:00Z", std::nullopt);
    App::PallimorDocument::exportProject(other, id, temp / "work" / "Handed over.pallimor");
    auto handed = pallimor({"Handed over.pallimor"});
    EXPECT_EQ(handed.status, 0) << handed.err;
    Editor::ProjectStore mine(PallimorCloud::PallimorConfig::projectsDirectory());
    QElapsedTimer waited;
    waited.start();
    while (mine.projects().empty() && waited.elapsed() < 20'000) QThread::msleep(100);
    ASSERT_EQ(mine.projects().size(), 1u) << application.readAllStandardError().toStdString();
    EXPECT_EQ(mine.projects()[0].title, "Handed over");

    // A sign-in waits (the command line's); the browser's callback, handed by the desktop to the launcher its entry
    // runs, reaches it through the application, and no command line of the program ever holds the token.
    TestSupport::WaitingLogin login(environment());
    QUrl page = browser.openedPage();
    auto state = QUrlQuery(page).queryItemValue("state").toStdString();
    ASSERT_FALSE(state.empty());
    const fs::path launcher = TestSupport::pallimorOpenExecutable().toStdString();
    auto callback = TestSupport::CommandLineProbe::run(launcher, {"pallimor://auth?token=tok-app&state=" + state},
                                                       "tok-app", environment(), temp / "work");
    EXPECT_EQ(callback.status, 0) << callback.standardError;
    EXPECT_EQ(callback.sightingsOutside(launcher), 0) << callback.summary();
    ASSERT_TRUE(login.signedIn());
    EXPECT_EQ(PallimorCloud::TokenStore::load(), "tok-app");
    PallimorCloud::TokenStore::clear();
    EXPECT_EQ(application.state(), QProcess::Running) << "the running application stays";
}

// A damaged bundle handed to the running application by a later start is not only a line on standard error: the
// screen says which bundle failed and why, where a screen reader finds it, and its OK button dismisses it.
TEST_F(ApplicationEnv, ADamagedBundleHandedToTheRunningApplicationIsExplainedOnScreen) {
    accessible = true;
    startApplication();
    fs::create_directories(temp / "work" / "Damaged.pallimor"); // no project file, no movie
    auto handed = pallimor({"Damaged.pallimor"});
    EXPECT_EQ(handed.status, 0) << handed.err;

    QProcess reader;
    reader.setProcessEnvironment(environment());
    reader.start("/usr/bin/python3",
                 {"-c", screenReader, QString::fromUtf8("\u201CDamaged.pallimor\u201D couldn't be imported."),
                  QString::fromUtf8("It isn\u2019t a Pallimor project: its project file is missing."), "OK"});
    ASSERT_TRUE(reader.waitForFinished(60'000));
    EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardOutput().toStdString()
                                    << reader.readAllStandardError().toStdString()
                                    << application.readAllStandardError().toStdString();
    EXPECT_EQ(application.state(), QProcess::Running);
}

// A later start carrying a whole folder of bundles, far more than a line of a sign-in, hands every one of them to the
// running application, whether the start is the program's own or the launcher the desktop runs (here with a sign-in's
// address among them, so that they travel through its memory file): the start ends well, and one alert counts every
// bundle, none lost on the way.
TEST_F(ApplicationEnv, ALaterStartHandsEveryBundleItCarriesToTheRunningApplication) {
    accessible = true;
    // A line for each bundle that fails: more than a pipe holds, which nobody here reads while the application runs.
    const fs::path errors = temp / "application.err";
    application.setStandardErrorFile(QString::fromStdString(errors.string()));
    startApplication();
    struct Row {
        const char* how;
        QString program;
        QStringList first; // before the bundles
        int bundles;
        const char* counted;
    };
    const Row rows[] = {
        {"the program", TestSupport::pallimorExecutable(), {}, 3000, "3,000"},
        {"the launcher", TestSupport::pallimorOpenExecutable(), {"pallimor://auth?token=t&state=s"}, 320, "320"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.how);
        QStringList arguments = row.first;
        for (int i = 0; i < row.bundles; ++i) {
            // Not a project (no project file): each fails, so that the alert counts what arrived.
            const fs::path bundle = temp / "work" / row.how / ("Damaged bundle " + std::to_string(i) + ".pallimor");
            fs::create_directories(bundle);
            arguments << QString::fromStdString(bundle.string());
        }
        QProcess start;
        start.setProcessEnvironment(environment());
        start.setWorkingDirectory(QString::fromStdString((temp / "work").string()));
        start.start(row.program, arguments);
        ASSERT_TRUE(start.waitForFinished(60'000));
        ASSERT_EQ(start.exitCode(), 0) << start.readAllStandardError().toStdString();

        if (waitForOurWindows("Import Failed", 120'000).empty()) {
            const std::string said = TestSupport::bytesOf(errors);
            FAIL() << "no alert; the application's last words: "
                   << said.substr(said.size() - std::min<std::size_t>(said.size(), 2000));
        }
        QProcess reader;
        reader.setProcessEnvironment(environment());
        reader.start("/usr/bin/python3",
                     {"-c", screenReader, QString::fromLatin1(row.counted) + " projects couldn't be imported.", "OK"});
        ASSERT_TRUE(reader.waitForFinished(60'000));
        EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardOutput().toStdString()
                                        << reader.readAllStandardError().toStdString();
    }
    EXPECT_EQ(application.state(), QProcess::Running);
}

// Desktops that activate the application over the session bus never put an address on a command line: the
// browser's sign-in callback arrives with `Open`, and finishes the sign-in that waits for it.
TEST_F(ApplicationEnv, AnOpenOverTheSessionBusFinishesAWaitingSignIn) {
    startApplication();
    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.isConnected());
    const QString name = QString::fromLatin1(App::ApplicationBus::serviceName);
    QElapsedTimer waited;
    waited.start();
    while (!bus.interface()->isServiceRegistered(name) && waited.elapsed() < 30'000) QThread::msleep(50);
    ASSERT_TRUE(bus.interface()->isServiceRegistered(name)) << application.readAllStandardError().toStdString();
    auto call = [&](const QString& method, const QList<QVariant>& arguments) {
        auto message = QDBusMessage::createMethodCall(name, QString::fromLatin1(App::ApplicationBus::objectPath),
                                                      QStringLiteral("org.freedesktop.Application"), method);
        message.setArguments(arguments);
        return bus.call(message, QDBus::Block, 20'000);
    };

    // A sign-in waits (the command line's); the bus hands it the browser's callback.
    TestSupport::WaitingLogin login(environment());
    QUrl page = browser.openedPage();
    auto state = QUrlQuery(page).queryItemValue("state");
    ASSERT_FALSE(state.isEmpty());
    auto opened = call(QStringLiteral("Open"),
                       {QStringList{QStringLiteral("pallimor://auth?token=tok-bus&state=") + state}, QVariantMap{}});
    EXPECT_EQ(opened.type(), QDBusMessage::ReplyMessage) << opened.errorMessage().toStdString();
    ASSERT_TRUE(login.signedIn());
    EXPECT_EQ(PallimorCloud::TokenStore::load(), "tok-bus");
    PallimorCloud::TokenStore::clear();

    // The rest of the interface answers too; an action the program does not have changes nothing.
    EXPECT_EQ(call(QStringLiteral("ActivateAction"), {QStringLiteral("none"), QVariantList{}, QVariantMap{}}).type(),
              QDBusMessage::ReplyMessage);
    EXPECT_EQ(call(QStringLiteral("Activate"), {QVariantMap{}}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(application.state(), QProcess::Running);
    std::string errors = application.readAllStandardError().toStdString();
    EXPECT_EQ(errors.find("tok-bus"), std::string::npos) << "the token is never logged";

    // The desktop learns of it from the entry the application writes, with the bus's service file beside it. A build
    // in a folder other users can write (a clone under /tmp) registers nothing, as the registration's tests show.
    if (Platform::HandlerRegistration::writableByOthers(TestSupport::pallimorExecutable().toStdString(), ::geteuid()))
        return;
    const fs::path data = temp / "home/.local/share";
    waited.restart();
    while (!fs::exists(data / "dbus-1/services/com.pallimor.Pallimor.service") && waited.elapsed() < 30'000)
        QThread::msleep(50);
    std::ifstream entry(data / "applications/com.pallimor.Pallimor.desktop");
    std::string text((std::istreambuf_iterator<char>(entry)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\nDBusActivatable=true\n"), std::string::npos) << text;
    EXPECT_TRUE(fs::exists(data / "dbus-1/services/com.pallimor.Pallimor.service"));
}

TEST_F(ApplicationEnv, RecordShortcutTogglesATakeAndIsGivenBackOnQuit) {
    startApplication();
    ASSERT_FALSE(waitForOurWindows("Pallimor Library").empty()); // launching has finished
    const QKeyCombination controlShiftR = Qt::CTRL | Qt::SHIFT | Qt::Key_R;
    EXPECT_EQ(Platform::X11GlobalShortcut(controlShiftR).registration(),
              Platform::X11GlobalShortcut::Registration::taken);

    auto folder = temp / "home" / "Videos" / "Pallimor";
    auto takes = [&] {
        std::vector<fs::path> found;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder, error))
            if (entry.path().extension() == ".mp4") found.push_back(entry.path());
        return found;
    };
    auto marker = [](const fs::path& movie) { return fs::path(movie).replace_extension(".recording"); };

    xdotool({"key", "ctrl+shift+r"});
    QElapsedTimer waited;
    waited.start();
    while ((takes().empty() || !fs::exists(marker(takes()[0]))) && waited.elapsed() < 30'000) QThread::msleep(100);
    ASSERT_EQ(takes().size(), 1u) << application.readAllStandardError().toStdString();
    auto take = takes()[0];
    EXPECT_TRUE(take.filename().string().starts_with("Recording ")) << take;
    EXPECT_EQ(take.filename().string().find(':'), std::string::npos) << take;
    // Long enough for the first fragment to reach the disk.
    QThread::msleep(2500);
    xdotool({"key", "ctrl+shift+r"});
    waited.restart();
    while (fs::exists(marker(take)) && waited.elapsed() < 30'000) QThread::msleep(100);
    EXPECT_FALSE(fs::exists(marker(take))) << "the take was finished";
    EXPECT_GT(fs::file_size(take), 0u);

    application.terminate(); // as a session that ends
    ASSERT_TRUE(application.waitForFinished(20'000));
    EXPECT_EQ(application.exitCode(), 0);
    EXPECT_EQ(Platform::X11GlobalShortcut(controlShiftR).registration(),
              Platform::X11GlobalShortcut::Registration::registered);
}

// The popover's own controls drive a take: Window, the listed window, Record, then Record again from the reopened
// popover; the take then opens in its editor window. Places come from the popover's geometry and its fixed layout (the
// mode control at its top, the record button above the bottom bar).
TEST_F(ApplicationEnv, PopoverChoosesTheWindowAndItsRecordButtonStartsAndStopsTheTakeWhoseEditorOpens) {
    QProcess window;
    window.setProcessEnvironment(environment());
    window.start("xmessage", {"-geometry", "400x300+200+200", "a window to record"});
    ASSERT_TRUE(window.waitForStarted());
    startTray();
    startApplication();
    auto trayIcon = [&] {
        for (const auto& candidate : waitForOurWindows("Pallimor"))
            if (geometry(candidate).height <= 48) return geometry(candidate);
        return Geometry{};
    };
    auto click = [](int x, int y) {
        xdotool({"mousemove", "--sync", QString::number(x), QString::number(y), "click", "1"});
        QThread::msleep(1500);
    };
    auto openPopover = [&] {
        Geometry icon = trayIcon();
        click(icon.x + icon.width / 2, icon.y + icon.height / 2);
        auto popovers = waitForOurWindows("Pallimor Recorder");
        return popovers.empty() ? Geometry{} : geometry(popovers[0]);
    };
    auto recordButton = [](const Geometry& popover) {
        return std::pair{popover.x + popover.width / 2, popover.y + popover.height - 57};
    };
    auto folder = temp / "home" / "Videos" / "Pallimor";
    auto takes = [&] {
        std::vector<fs::path> found;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder, error))
            if (entry.path().extension() == ".mp4") found.push_back(entry.path());
        return found;
    };

    Geometry popover = openPopover();
    ASSERT_GT(popover.width, 0) << application.readAllStandardError().toStdString();
    EXPECT_EQ(popover.width, 342) << "the 340-point panel in its 1-pixel frame";
    click(popover.x + 171, popover.y + 29); // "Window", the middle segment
    click(popover.x + 171, popover.y + 98); // the first (only) listed window
    auto [recordX, recordY] = recordButton(geometry(waitForOurWindows("Pallimor Recorder").at(0)));
    click(recordX, recordY);
    QElapsedTimer waited;
    waited.start();
    while (takes().empty() && waited.elapsed() < 30'000) QThread::msleep(100);
    ASSERT_EQ(takes().size(), 1u) << application.readAllStandardError().toStdString();
    fs::path take = takes()[0];
    fs::path marker = fs::path(take).replace_extension(".recording");
    QThread::msleep(2500);

    Geometry again = openPopover();
    ASSERT_GT(again.width, 0) << "the popover opens during the take";
    auto [stopX, stopY] = recordButton(again);
    click(stopX, stopY);
    waited.restart();
    while (fs::exists(marker) && waited.elapsed() < 30'000) QThread::msleep(100);
    EXPECT_FALSE(fs::exists(marker)) << "the second click stopped the take";

    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries", "stream=width,height", "-of",
                            "csv=p=0", QString::fromStdString(take.string())});
    probe.waitForFinished(30'000);
    std::string size = probe.readAllStandardOutput().toStdString();
    int width = 0, height = 0;
    ASSERT_EQ(std::sscanf(size.c_str(), "%d,%d", &width, &height), 2) << size;
    // The chosen window (with any frame around it), not the whole display.
    EXPECT_GE(width, 400);
    EXPECT_LE(width, 420);
    EXPECT_GE(height, 300);
    EXPECT_LE(height, 340);

    // The finished take became a project, and its editor window opened.
    auto editors = waitForOurWindows("Pallimor \u2014 " + take.stem().string(), 90'000);
    EXPECT_EQ(editors.size(), 1u) << application.readAllStandardError().toStdString();
    stop(window);
}

namespace {

// The mean luma (0 to 255) of each of the first `count` frames of a movie, decoded small by the ffmpeg tool.
std::vector<double> firstFramesMeanLuma(const fs::path& movie, int count) {
    constexpr int width = 192, height = 108;
    QProcess tool;
    tool.start("ffmpeg", {"-nostdin", "-v", "error", "-i", QString::fromStdString(movie.string()), "-frames:v",
                          QString::number(count), "-vf", QStringLiteral("scale=%1:%2").arg(width).arg(height), "-f",
                          "rawvideo", "-pix_fmt", "gray", "pipe:1"});
    tool.waitForFinished(60'000);
    const QByteArray bytes = tool.readAllStandardOutput();
    std::vector<double> means;
    for (qsizetype at = 0; at + width * height <= bytes.size(); at += width * height) {
        double sum = 0;
        for (qsizetype i = 0; i < width * height; ++i) sum += uint8_t(bytes[at + i]);
        means.push_back(sum / (width * height));
    }
    return means;
}

// Where a control of the first-run window sits in it: the same view, laid out here at the window's width.
QPoint firstRunControl(App::OnboardingStep step, const char* name) {
    auto state = App::OnboardingViewState::make(step, App::OnboardingAccount::signedIn, App::OnboardingCamera::needed);
    App::OnboardingView view(state, {}, false, App::ColorScheme::light);
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.resize(760, view.heightForWidth(760));
    view.show();
    auto* control = view.findChild<QWidget*>(QString::fromLatin1(name));
    return control != nullptr ? control->mapTo(&view, control->rect().center()) : QPoint(-1, -1);
}

} // namespace

// A new user: the first-run window opens; signing in through the browser (here a stand-in that only records the
// page) and the service (a loopback one) completes the step; "Record now" starts a real take, which completes the
// first run; the next start shows the window no more.
TEST_F(ApplicationEnv, TheFirstRunWindowSignsInStartsTheFirstTakeAndIsNotShownAgain) {
    auto probe = App::PermissionsService::probeSystem();
    ASSERT_EQ(probe.microphone, App::PermissionState::granted) << "the test environment has a microphone";
    ASSERT_EQ(probe.camera == App::PermissionState::granted, false) << "and no camera";
    TestSupport::LoopbackHttpService service;
    service.answer("GET", "/api/me", Reply::json(200, R"({"id":"u1","email":"ada@example.com"})"));
    env.set("PALLIMOR_BASE_URL", service.baseURL());
    setFirstRunCompleted(false);
    // A light desktop under the first-run window, so a take that began on an empty picture shows as dark frames.
    TestSupport::TestWindows desktop(display.name());
    desktop.create(0, 0, 1920, 1080, 0xc8c8c8);
    startApplication();
    auto windows = waitForOurWindows(App::OnboardingWindowController::windowTitle);
    ASSERT_EQ(windows.size(), 1u) << application.readAllStandardError().toStdString();
    auto press = [&](App::OnboardingStep step, const char* name) {
        QThread::msleep(800); // the window has drawn its new step
        auto found = waitForOurWindows(App::OnboardingWindowController::windowTitle);
        ASSERT_EQ(found.size(), 1u) << name;
        Geometry window = geometry(found[0]);
        QPoint at = firstRunControl(step, name);
        ASSERT_GE(at.x(), 0) << name;
        xdotool({"mousemove", "--sync", QString::number(window.x + at.x()), QString::number(window.y + at.y()), "click",
                 "1"});
    };

    press(App::OnboardingStep::signin, "google");
    QUrl page = browser.openedPage();
    auto state = QUrlQuery(page).queryItemValue("state").toStdString();
    ASSERT_FALSE(state.empty()) << "the sign-in page was opened: " << application.readAllStandardError().toStdString();
    auto callback = pallimor({QString::fromStdString("pallimor://auth?token=tok-first&state=" + state)});
    EXPECT_EQ(callback.status, 0) << callback.err;
    QElapsedTimer waited;
    waited.start();
    while (PallimorCloud::TokenStore::load() != "tok-first" && waited.elapsed() < 30'000) QThread::msleep(100);
    EXPECT_EQ(PallimorCloud::TokenStore::load(), "tok-first") << "signed in";

    press(App::OnboardingStep::permissionsReady, "continue");
    press(App::OnboardingStep::record, "recordNow");
    auto folder = temp / "home" / "Videos" / "Pallimor";
    auto take = [&]() -> std::optional<fs::path> {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder, error))
            if (entry.path().extension() == ".mp4") return entry.path();
        return std::nullopt;
    };
    waited.restart();
    while (!take() && waited.elapsed() < 30'000) QThread::msleep(100);
    ASSERT_TRUE(take()) << "the record step started a take: " << application.readAllStandardError().toStdString();
    auto completed = [this] {
        return applicationDefaults()->value(App::OnboardingWindowController::completedKey).toBool();
    };
    waited.restart();
    while (!completed() && waited.elapsed() < 20'000) QThread::msleep(100);
    EXPECT_TRUE(completed()) << "the first run is complete once the take records";
    EXPECT_TRUE(waitForOurWindows(App::OnboardingWindowController::windowTitle, 0).empty());

    QThread::msleep(2000);
    xdotool({"key", "ctrl+shift+r"});
    auto marker = fs::path(*take()).replace_extension(".recording");
    waited.restart();
    while (fs::exists(marker) && waited.elapsed() < 30'000) QThread::msleep(100);
    application.terminate();
    ASSERT_TRUE(application.waitForFinished(20'000));
    PallimorCloud::TokenStore::clear();

    // The take begins with the screen's picture, not with black while the first-run window steps aside: each of
    // its first frames is about as light as the desktop (the panel of the take covers a little of it).
    auto luma = firstFramesMeanLuma(*take(), 15);
    ASSERT_EQ(luma.size(), 15u) << *take();
    for (size_t frame = 0; frame < luma.size(); ++frame)
        EXPECT_GT(luma[frame], 0.8 * 0xc8) << "frame " << frame << " of the take is dark";

    startApplication();
    ASSERT_FALSE(waitForOurWindows("Pallimor Library").empty()); // launching has finished
    EXPECT_TRUE(waitForOurWindows(App::OnboardingWindowController::windowTitle, 3000).empty())
        << "the first run is not offered again";
}

// A screen reader records a whole take: Start Recording in the popover, then Pause, Resume and Stop on the heads-up
// panel, each found by its name and pressed through its action; the take ends finished, not discarded.
TEST_F(ApplicationEnv, AScreenReaderPausesResumesAndStopsATakeWithThePanelsButtons) {
    accessible = true;
    startTray();
    startApplication();
    auto icons = waitForOurWindowCount("Pallimor", 1);
    ASSERT_EQ(icons.size(), 1u) << "the tray icon";
    auto icon = geometry(icons[0]);
    xdotool({"mousemove", "--sync", QString::number(icon.x + icon.width / 2), QString::number(icon.y + icon.height / 2),
             "click", "1"});
    ASSERT_EQ(waitForOurWindowCount("Pallimor Recorder", 1).size(), 1u);
    const fs::path folder = temp / "home" / "Videos" / "Pallimor";

    std::optional<fs::path> marker;
    for (const QStringList& steps : {QStringList{"!Start Recording"}, QStringList{"!Pause"}, QStringList{"!Resume"},
                                     QStringList{"Pause", "!Stop"}}) {
        ReaderRun run = readScreen(environment(), steps);
        ASSERT_TRUE(run.completed) << steps.join(", ").toStdString() << ": " << run.output
                                   << application.readAllStandardError().toStdString();
        if (steps.front() == "!Start Recording") {
            ASSERT_TRUE(waitUntil([&] { return (marker = takeMarker(folder)).has_value(); })) << "the take started";
        }
    }
    EXPECT_TRUE(waitUntil([&] { return !fs::exists(*marker); })) << "Stop finished the take";
    const fs::path movie = fs::path(*marker).replace_extension(".mp4");
    ASSERT_TRUE(fs::exists(movie)) << "the take was kept";
    EXPECT_GT(fs::file_size(movie), 0u);
}

// Pause widens the panel with "Paused": Resume takes Pause's very place, so a second click on the same spot resumes
// the take rather than landing on Discard.
TEST_F(ApplicationEnv, ASecondClickWherePauseStoodResumesTheTake) {
    const std::optional<fs::path> marker = startATakeByShortcut();
    ASSERT_TRUE(marker) << application.readAllStandardError().toStdString();

    ReaderRun recording = readScreen(environment(), {"Pause"});
    ASSERT_TRUE(recording.completed) << recording.output;
    const Geometry pause = recording.places.at("Pause");
    const QString x = QString::number(pause.x + pause.width / 2), y = QString::number(pause.y + pause.height / 2);
    xdotool({"mousemove", "--sync", x, y, "click", "1"});
    ReaderRun paused = readScreen(environment(), {"Resume"});
    ASSERT_TRUE(paused.completed) << paused.output;
    const Geometry resume = paused.places.at("Resume");
    EXPECT_EQ(std::tie(resume.x, resume.y, resume.width, resume.height),
              std::tie(pause.x, pause.y, pause.width, pause.height));

    xdotool({"mousemove", "--sync", x, y, "click", "1"});
    ReaderRun resumed = readScreen(environment(), {"Pause", "!Stop"});
    ASSERT_TRUE(resumed.completed) << "the second click resumed: " << resumed.output;
    EXPECT_TRUE(waitUntil([&] { return !fs::exists(*marker); }));
    EXPECT_TRUE(fs::exists(fs::path(*marker).replace_extension(".mp4"))) << "the take was kept";
}

// The discard confirmation answers a key pressed out of habit by keeping the take: Enter and Escape both cancel.
TEST_F(ApplicationEnv, EnterOrEscapeOnTheDiscardConfirmationKeepsTheTake) {
    const std::optional<fs::path> started = startATakeByShortcut();
    ASSERT_TRUE(started) << application.readAllStandardError().toStdString();
    const fs::path marker = *started;

    for (const char* key : {"Return", "Escape"}) {
        SCOPED_TRACE(key);
        ReaderRun asked = readScreen(environment(), {"!Discard recording"});
        ASSERT_TRUE(asked.completed) << asked.output;
        auto confirmations = waitForOurWindows("Discard this recording?");
        ASSERT_EQ(confirmations.size(), 1u) << application.readAllStandardError().toStdString();
        xdotool({"windowactivate", "--sync", QString::fromStdString(confirmations[0])});
        xdotool({"key", key});
        EXPECT_TRUE(waitUntil([&] { return waitForOurWindows("Discard this recording?", 0).empty(); }));
        EXPECT_TRUE(fs::exists(marker)) << "the take goes on";
    }
    ReaderRun stopped = readScreen(environment(), {"!Stop"});
    ASSERT_TRUE(stopped.completed) << "the panel still shows the take: " << stopped.output;
    EXPECT_TRUE(waitUntil([&] { return !fs::exists(marker); }));
    const fs::path movie = fs::path(marker).replace_extension(".mp4");
    ASSERT_TRUE(fs::exists(movie)) << "the take was kept";
    EXPECT_GT(fs::file_size(movie), 0u);
}

// A window the application shows during a take is its own, as the heads-up panel is: a click on the discard
// confirmation's Cancel is no click of the take (nor, then, a zoom of it), while a click on the desktop is one.
TEST_F(ApplicationEnv, AClickOnTheDiscardConfirmationIsNoClickOfTheTake) {
    const std::optional<fs::path> started = startATakeByShortcut();
    ASSERT_TRUE(started) << application.readAllStandardError().toStdString();
    const fs::path marker = *started;
    ASSERT_TRUE(readScreen(environment(), {"Pause"}).completed) << "the take records";

    const int desktopX = 30, desktopY = 30; // the bare desktop, beside every window of the application
    xdotool({"mousemove", "--sync", QString::number(desktopX), QString::number(desktopY), "click", "1"});
    ReaderRun asked = readScreen(environment(), {"!Discard recording", "Discard this recording? > Cancel"});
    ASSERT_TRUE(asked.completed) << asked.output;
    const Geometry cancel = asked.places.at("Discard this recording? > Cancel");
    xdotool({"mousemove", "--sync", QString::number(cancel.x + cancel.width / 2),
             QString::number(cancel.y + cancel.height / 2), "click", "1"});
    EXPECT_TRUE(waitUntil([&] { return waitForOurWindows("Discard this recording?", 0).empty(); }))
        << "Cancel closed the confirmation";
    ReaderRun stopped = readScreen(environment(), {"!Stop"});
    ASSERT_TRUE(stopped.completed) << "the take went on: " << stopped.output;
    ASSERT_TRUE(waitUntil([&] { return !fs::exists(marker); }));

    const auto telemetry =
        Platform::readCursorTelemetry(Platform::cursorTelemetryPath(fs::path(marker).replace_extension(".mp4")));
    ASSERT_EQ(telemetry.clicks.size(), 1u) << "the desktop's click and no other";
    EXPECT_NEAR(double(telemetry.clicks[0].x), desktopX, 2);
    EXPECT_NEAR(double(telemetry.clicks[0].y), desktopY, 2);
}

// A window of the application that another program's window covers takes nothing away from a take: a click on that
// other window, over the covered part of ours, is a click of the take as one on the desktop is, while one on our window
// where it is in front (its body or the title bar its window manager draws) is not.
TEST_F(ApplicationEnv, AClickOnAnotherProgramOverAWindowOfOursIsAClickOfTheTake) {
    startWindowManager();
    const std::optional<fs::path> started = startATakeByShortcut();
    ASSERT_TRUE(started) << application.readAllStandardError().toStdString();
    const fs::path marker = *started;
    ASSERT_TRUE(readScreen(environment(), {"Pause"}).completed) << "the take records";
    const auto libraries = waitForOurWindows("Pallimor Library");
    ASSERT_EQ(libraries.size(), 1u);
    Platform::X11Windows windows(std::make_shared<Platform::X11Connection>(display.name()));
    const std::optional<Platform::Rect> library = windows.frame(uint32_t(std::stoul(libraries[0])));
    ASSERT_TRUE(library) << "the library's frame, title bar included";

    // Another program's window (a browser, say) over the library's left half; the window manager places a new window
    // where it likes, so it is moved there.
    TestSupport::TestWindows other(display.name());
    const uint32_t browser = other.create(0, 0, int(library->width / 2), int(library->height), 0x3060a0);
    const Platform::Point covered{library->x + library->width / 4, library->y + library->height / 2};
    const Platform::Point front{library->x + library->width * 3 / 4, covered.y};
    ASSERT_TRUE(waitUntil([&] {
        other.move(browser, int(library->x), int(library->y));
        const auto placed = windows.frame(browser);
        return placed && placed->contains(covered) && placed->maxX() < front.x;
    })) << "the other window lies over the library's left half";

    struct Case {
        const char* what;
        Platform::Point at;
        bool ofTheTake;
    };
    // Ours last: a click on the library raises it over the other window.
    const Case cases[] = {
        {"the other window over the library", covered, true},
        {"the desktop", {30, 30}, true},
        {"the library's title bar", {front.x, library->y + 6}, false},
        {"the library in front", front, false},
    };
    for (const Case& c : cases)
        xdotool(
            {"mousemove", "--sync", QString::number(c.at.x), QString::number(c.at.y), "click", "1", "sleep", "0.6"});
    ASSERT_TRUE(readScreen(environment(), {"!Stop"}).completed) << "the take went on";
    ASSERT_TRUE(waitUntil([&] { return !fs::exists(marker); }));

    const auto telemetry =
        Platform::readCursorTelemetry(Platform::cursorTelemetryPath(fs::path(marker).replace_extension(".mp4")));
    std::vector<const Case*> ofTheTake;
    for (const Case& c : cases)
        if (c.ofTheTake) ofTheTake.push_back(&c);
    std::ostringstream clicks;
    for (const auto& click : telemetry.clicks) clicks << " (" << click.x << ", " << click.y << ")";
    ASSERT_EQ(telemetry.clicks.size(), ofTheTake.size()) << "the take's clicks:" << clicks.str();
    for (size_t i = 0; i < ofTheTake.size(); ++i) {
        EXPECT_NEAR(double(telemetry.clicks[i].x), ofTheTake[i]->at.x, 2) << ofTheTake[i]->what;
        EXPECT_NEAR(double(telemetry.clicks[i].y), ofTheTake[i]->at.y, 2) << ofTheTake[i]->what;
    }
}

// The popover holds the keyboard while it is open, so the desktop-wide grab does not hear the record shortcut then:
// the popover answers it itself, starting a take and, opened again during it, stopping it.
TEST_F(ApplicationEnv, TheRecordShortcutStartsAndStopsATakeWhileThePopoverIsOpen) {
    startTray();
    startApplication();
    auto openPopover = [&] { return openPopoverFromTrayIcon().size() == 1u; };
    const fs::path folder = temp / "home" / "Videos" / "Pallimor";

    ASSERT_TRUE(openPopover());
    QThread::msleep(500); // the popover has the keyboard
    xdotool({"key", "ctrl+shift+r"});
    ASSERT_TRUE(waitUntil([&] { return takeMarker(folder).has_value(); }))
        << "the shortcut started a take: " << application.readAllStandardError().toStdString();
    const fs::path marker = *takeMarker(folder);
    QThread::msleep(2500); // the first fragment reaches the disk

    ASSERT_TRUE(openPopover()) << "the popover opens during the take";
    QThread::msleep(500);
    xdotool({"key", "ctrl+shift+r"});
    EXPECT_TRUE(waitUntil([&] { return !fs::exists(marker); })) << "the shortcut stopped the take";
    EXPECT_GT(fs::file_size(fs::path(marker).replace_extension(".mp4")), 0u);
}

namespace {

// A screen reader going through the application's windows and the items of an open menu, reading each one's name
// and state.
constexpr const char* screenReaderWindows = R"(
import pyatspi

for app in pyatspi.Registry.getDesktop(0):
    if app is None or app.name != "Pallimor":
        continue
    for window in app:
        print(window.getRoleName(), window.name, window.getState().contains(pyatspi.STATE_SHOWING))
        if window.getRoleName() == "popup menu":
            for item in window:
                print("  ", item.name)
)";

} // namespace

// A screen reader opens the voiceover panel from the editor's "Add audio" menu, Escape leaves the menu, and the
// application then quits: it ends as any quit does, whether the keys or the status menu asked for it.
TEST_F(ApplicationEnv, QuittingAfterAScreenReaderOpenedTheVoiceoverPanelEndsCleanly) {
    for (const bool fromTheStatusMenu : {false, true}) {
        SCOPED_TRACE(fromTheStatusMenu ? "the status menu's Quit" : "Ctrl+Q");
        accessible = true;
        if (fromTheStatusMenu) startTray();
        startApplication();
        ASSERT_FALSE(waitForOurWindows(fromTheStatusMenu ? "Pallimor" : "Pallimor Library").empty());

        // A project of its own each time, handed over by a second start.
        const std::string title = fromTheStatusMenu ? "Spoken over" : "Spoken again";
        Editor::ProjectStore other(temp / "elsewhere");
        fs::copy_file(TestSupport::editorFixture().screenVideo, temp / "take.mp4",
                      fs::copy_options::overwrite_existing);
        const auto id = Platform::newUuidString();
        other.create({(temp / "take.mp4").string(), std::nullopt, std::nullopt, std::nullopt, "take"}, id, title,
                     "2024-03-01T09:00:00Z", "2024-03-01T09:00:00Z", std::nullopt);
        App::PallimorDocument::exportProject(other, id, temp / "work" / (title + ".pallimor"));
        ASSERT_EQ(pallimor({QString::fromStdString(title + ".pallimor")}).status, 0);

        // The row is made anew while the library settles (its thumbnail, its size): pressed once it stays.
        ReaderRun opened;
        std::vector<std::string> editors;
        for (int attempt = 0; attempt < 5 && editors.empty(); ++attempt) {
            opened = readScreen(environment(), {QString::fromStdString("!" + title)});
            editors = waitForOurWindows("Pallimor \u2014 " + title, opened.completed ? 60'000 : 1000);
        }
        ASSERT_EQ(editors.size(), 1u) << application.readAllStandardError().toStdString();
        ReaderRun recorded = readScreen(environment(), {"!Add audio", "!Record voiceover", "Voiceover"});
        ASSERT_TRUE(recorded.completed) << recorded.output;
        // A person takes a moment before each key, while the reader goes through the application's windows.
        auto readWindows = [&](int pauseMs) {
            QThread::msleep(pauseMs);
            QProcess reader;
            reader.setProcessEnvironment(environment());
            reader.start("/usr/bin/python3", {"-c", screenReaderWindows});
            return reader.waitForFinished(60'000) && reader.exitCode() == 0;
        };
        ASSERT_TRUE(readWindows(5000)); // the panel's microphone opens meanwhile
        xdotool({"key", "Escape"});
        ASSERT_TRUE(readWindows(1000));

        if (fromTheStatusMenu) {
            clickTrayIcon(3);
            ReaderRun quit = readScreen(environment(), {"!Quit Pallimor"});
            ASSERT_TRUE(quit.completed) << quit.output;
        } else {
            xdotool({"windowactivate", "--sync", QString::fromStdString(editors[0])});
            xdotool({"key", "ctrl+q"});
        }
        ASSERT_TRUE(application.waitForFinished(60'000));
        const std::string said = application.readAllStandardError().toStdString();
        EXPECT_EQ(application.exitStatus(), QProcess::NormalExit) << said;
        EXPECT_EQ(application.exitCode(), 0) << said;
        stop(tray);
    }
}
