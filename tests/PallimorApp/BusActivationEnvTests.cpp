#include "Editor/Project/ProjectStore.h"
#include "PallimorCloud/Account/ApplicationIdentity.h"
#include "PallimorCloud/Account/TokenStore.h"
#include "PallimorCloud/Service/PallimorConfig.h"
#include "Platform/desktop/ApplicationEntry.h"
#include "Platform/desktop/HandlerRegistration.h"
#include "Platform/foundation/TextFormat.h"
#include "app/Library/PallimorDocument.h"
#include "app/Shell/ApplicationBus.h"
#include "tests/PallimorApp/ApplicationEnvFixture.h"
#include "tests/support/CommandLineProbe.h"
#include "tests/support/EditorFixtureFolder.h"
#include "tests/support/TestPaths.h"
#include "tests/support/WaitingLogin.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <optional>

namespace fs = std::filesystem;

namespace {

// A desktop's session bus of the test's own, which knows the application only by the service file the build
// writes for it: every call to the application's name starts the built program the way the desktop's bus would,
// with no instance running. The test's process stays on the shared session bus (the keyring a sign-in stores its
// token in); the started program gets this bus as its session bus and the test's display, home and runtime folder.
class BusActivationEnv : public ApplicationEnvSupport::ApplicationEnv {
protected:
    void SetUp() override {
        ApplicationEnv::SetUp();
        fs::create_directories(temp / "bus-services");
        std::ofstream(temp / "bus-services/com.pallimor.Pallimor.service") << Platform::dbusServiceFile(
            PallimorCloud::ApplicationIdentity::desktopEntry(TestSupport::pallimorExecutable().toStdString()));
        address = "unix:path=" + (temp / "run/desktop-bus").string();
        std::ofstream(temp / "bus.conf") << "<busconfig><type>session</type><listen>" << address
                                         << "</listen><auth>EXTERNAL</auth><servicedir>"
                                         << (temp / "bus-services").string()
                                         << "</servicedir><limit name=\"service_start_timeout\">120000</limit>"
                                            "<policy context=\"default\"><allow send_destination=\"*\"/>"
                                            "<allow receive_sender=\"*\"/><allow own=\"*\"/></policy></busconfig>";
        auto environment = this->environment();
        environment.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromStdString(address));
        daemon.setProcessEnvironment(environment);
        // The programs the bus starts write here too.
        daemon.setProcessChannelMode(QProcess::MergedChannels);
        daemon.setStandardOutputFile(QString::fromStdString((temp / "bus.log").string()));
        daemon.start("dbus-daemon", {"--nofork", "--nopidfile",
                                     QString::fromStdString("--config-file=" + (temp / "bus.conf").string())});
        ASSERT_TRUE(daemon.waitForStarted());
        QElapsedTimer waited;
        waited.start();
        while (!fs::exists(temp / "run/desktop-bus") && waited.elapsed() < 20'000) QThread::msleep(50);
        bus.emplace(QDBusConnection::connectToBus(QString::fromStdString(address), connectionName()));
        ASSERT_TRUE(bus->isConnected()) << busLog();
    }

    void TearDown() override {
        stopStartedApplication();
        bus.reset();
        QDBusConnection::disconnectFromBus(connectionName());
        stop(daemon);
        ApplicationEnv::TearDown();
    }

    std::string busLog() const {
        std::ifstream log(temp / "bus.log");
        return std::string(std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>());
    }

    static QString connectionName() {
        return QStringLiteral("desktop-bus-") +
               QString::fromLatin1(testing::UnitTest::GetInstance()->current_test_info()->name());
    }

    QDBusMessage call(const QString& method, const QList<QVariant>& arguments) {
        auto message = QDBusMessage::createMethodCall(name, QString::fromLatin1(App::ApplicationBus::objectPath),
                                                      QStringLiteral("org.freedesktop.Application"), method);
        message.setArguments(arguments);
        return bus->call(message, QDBus::Block, 120'000);
    }

    // The process that holds the application's name: the one the bus started.
    qint64 startedApplication() {
        QDBusReply<uint> pid = bus->interface()->servicePid(name);
        return pid.isValid() ? qint64(pid.value()) : 0;
    }

    bool nameGoneWithin(int timeoutMs) {
        QElapsedTimer waited;
        waited.start();
        while (bus->interface()->isServiceRegistered(name) && waited.elapsed() < timeoutMs) QThread::msleep(50);
        return !bus->interface()->isServiceRegistered(name);
    }

    void stopStartedApplication() {
        if (!bus) return;
        qint64 pid = startedApplication();
        if (pid <= 0) return;
        ::kill(pid_t(pid), SIGTERM);
        if (!nameGoneWithin(20'000)) ::kill(pid_t(pid), SIGKILL);
        nameGoneWithin(5'000);
    }

    // A bundle exported by another store, in the working folder.
    fs::path bundle(const std::string& title) const {
        Editor::ProjectStore other(temp / "elsewhere");
        // A real movie: an import refuses media the editor could not open.
        fs::copy_file(TestSupport::editorFixture().screenVideo, temp / "take.mp4",
                      fs::copy_options::overwrite_existing);
        auto id = Platform::newUuidString();
        other.create({(temp / "take.mp4").string(), std::nullopt, std::nullopt, std::nullopt, "take"}, id, title,
                     "2024-03-01T09:00:00Z", "2024-03-01T09:00:00Z", std::nullopt);
        auto path = temp / "work" / (title + ".pallimor");
        App::PallimorDocument::exportProject(other, id, path);
        return path;
    }

    const QString name = QString::fromLatin1(App::ApplicationBus::serviceName);
    std::string address;
    QProcess daemon;
    std::optional<QDBusConnection> bus;
};

} // namespace

// The desktop's menu activates the entry, a file manager opens a bundle with it: either way the bus starts the
// program, which then is the application, as a start from the menu or with the bundle on its command line would be.
TEST_F(BusActivationEnv, TheBusStartsTheApplicationToOpenABundleOrForTheMenu) {
    auto path = bundle("Opened by the desktop");
    // As a file manager names a folder: encoded, with a trailing slash.
    auto opened = call(
        QStringLiteral("Open"),
        {QStringList{QUrl::fromLocalFile(QString::fromStdString(path.string())).toString(QUrl::FullyEncoded) + "/"},
         QVariantMap{}});
    ASSERT_EQ(opened.type(), QDBusMessage::ReplyMessage) << opened.errorMessage().toStdString();
    Editor::ProjectStore mine(PallimorCloud::PallimorConfig::projectsDirectory());
    QElapsedTimer waited;
    waited.start();
    while (mine.projects().empty() && waited.elapsed() < 30'000) QThread::msleep(100);
    ASSERT_EQ(mine.projects().size(), 1u) << busLog();
    EXPECT_EQ(mine.projects()[0].title, "Opened by the desktop");
    qint64 first = startedApplication();
    ASSERT_GT(first, 0) << "the application stays";
    EXPECT_FALSE(waitForWindowsOf(first, "Pallimor Library").empty());
    stopStartedApplication();
    ASSERT_TRUE(nameGoneWithin(0));

    auto activated = call(QStringLiteral("Activate"), {QVariantMap{}});
    ASSERT_EQ(activated.type(), QDBusMessage::ReplyMessage) << activated.errorMessage().toStdString();
    qint64 second = startedApplication();
    ASSERT_GT(second, 0);
    EXPECT_NE(second, first) << "a new start";
    EXPECT_FALSE(waitForWindowsOf(second, "Pallimor Library").empty());
}

// The browser's sign-in callback, handed to the desktop while only `pallimor login` runs: the bus starts the
// program, which hands the callback to the waiting sign-in and ends without showing anything. A call that hands
// nothing on (an action the program does not have) ends such a start too.
TEST_F(BusActivationEnv, ABusStartForASignInCallbackFinishesTheWaitingLoginAndEnds) {
    TestSupport::WaitingLogin login(environment());
    auto state = QUrlQuery(browser.openedPage()).queryItemValue("state");
    ASSERT_FALSE(state.isEmpty());

    auto opened =
        call(QStringLiteral("Open"),
             {QStringList{QStringLiteral("pallimor://auth?token=tok-activated&state=") + state}, QVariantMap{}});
    ASSERT_EQ(opened.type(), QDBusMessage::ReplyMessage) << opened.errorMessage().toStdString();
    ASSERT_TRUE(login.signedIn());
    EXPECT_EQ(PallimorCloud::TokenStore::load(), "tok-activated");
    PallimorCloud::TokenStore::clear();
    // An application that launched would stay.
    EXPECT_TRUE(nameGoneWithin(20'000)) << "the start ends once the callback is handed on";

    auto action = call(QStringLiteral("ActivateAction"), {QStringLiteral("none"), QVariantList{}, QVariantMap{}});
    EXPECT_EQ(action.type(), QDBusMessage::ReplyMessage) << action.errorMessage().toStdString();
    EXPECT_TRUE(nameGoneWithin(20'000));
}

// A desktop that does not activate entries over the bus runs the entry's command instead, with the browser's callback
// for %U: that command is the launcher beside the program, so the waiting sign-in gets the callback while no command
// line of the program ever holds the token, and nothing stays running.
TEST_F(BusActivationEnv, ADesktopThatRunsTheEntrysCommandReachesTheWaitingLoginThroughTheLauncher) {
    TestSupport::WaitingLogin login(environment());
    auto state = QUrlQuery(browser.openedPage()).queryItemValue("state").toStdString();
    ASSERT_FALSE(state.empty());

    const fs::path program = TestSupport::pallimorExecutable().toStdString();
    const std::string entry =
        Platform::applicationDesktopEntry(PallimorCloud::ApplicationIdentity::desktopEntry(program));
    const fs::path command = Platform::HandlerRegistration::execProgram(entry);
    ASSERT_NE(entry.find("\nExec=\"" + command.string() + "\" %U\n"), std::string::npos) << entry;
    auto desktopEnvironment = environment();
    desktopEnvironment.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromStdString(address));
    auto run = TestSupport::CommandLineProbe::run(command, {"pallimor://auth?token=tok-exec&state=" + state},
                                                  "tok-exec", desktopEnvironment, temp / "work");
    EXPECT_EQ(run.status, 0) << run.standardError;
    EXPECT_GT(run.image(program).reads, 0) << "the command started the program: " << run.summary();
    EXPECT_EQ(run.image(program).sightings, 0) << run.summary();
    ASSERT_TRUE(login.signedIn());
    EXPECT_EQ(PallimorCloud::TokenStore::load(), "tok-exec");
    PallimorCloud::TokenStore::clear();
    EXPECT_FALSE(bus->interface()->isServiceRegistered(name)) << "nothing was started over the bus";
}
