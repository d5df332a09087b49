#include "app/Shell/ApplicationBus.h"
#include "app/Shell/ArgumentHiding.h"
#include "app/Shell/SingleInstance.h"
#include "tests/support/ProcessSignal.h"
#include "tests/support/SignalCount.h"
#include "tests/support/TempDir.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// What a desktop's `Open` carries becomes the items of a start: addresses of ours as they are, local files as paths,
// anything else (another scheme, a remote file, a relative name) dropped. A path is spelt as a start spells it, so a
// bundle named with a trailing slash or through "." and ".." steps is the same bundle.
TEST(ApplicationBus, OpenTakesOurAddressesAndLocalFilesOnly) {
    const QStringList uris = {
        QStringLiteral("pallimor://auth?token=t%20k&state=s"),
        QStringLiteral("file:///home/u/My%20Take.pallimor"),
        QStringLiteral("file:///home/u/Folder.pallimor/"),
        QStringLiteral("file:///home/u/x/../Up.pallimor"),
        QStringLiteral("PALLIMOR://AUTH?x"),
        QStringLiteral("https://evil.invalid/x.pallimor"),
        QStringLiteral("file://otherhost/share/x.pallimor"),
        QStringLiteral("relative.pallimor"),
        QStringLiteral("sftp://host/x.pallimor"),
        QString(),
        QStringLiteral("file:///home/u/b.pallimor/"),
        QStringLiteral("file:///home/u/./Movies/../b.pallimor"),
    };
    const std::vector<std::string> expected = {
        "pallimor://auth?token=t%20k&state=s",
        "/home/u/My Take.pallimor",
        "/home/u/Folder.pallimor",
        "/home/u/Up.pallimor",
        "PALLIMOR://AUTH?x",
        "/home/u/b.pallimor",
        "/home/u/b.pallimor",
    };
    EXPECT_EQ(App::ApplicationBus::openItems(uris), expected);
}

// An address longer than any file's (a 30 MB one once reached the import's alert) is dropped before it is read,
// counted in bytes as a start counts its arguments. A sign-in's callback of any length goes on, as from a command
// line, to the sign-in's hand-off, rather than the call being ignored.
TEST(ApplicationBus, AnAddressLongerThanAnyFilesIsDropped) {
    const QString huge = QStringLiteral("file:///") + QString(30 << 20, QLatin1Char('x')) + QStringLiteral(".pallimor");
    const QString overTheLine =
        QStringLiteral("file:///") + QString(App::SingleInstance::maximumItemBytes, QLatin1Char('y'));
    const std::string longCallback = "pallimor://auth?token=" + std::string(App::SingleInstance::maximumItemBytes, 't');
    const auto items = App::ApplicationBus::openItems(
        {huge, overTheLine, QStringLiteral("file:///home/u/x.pallimor"), QString::fromStdString(longCallback)});
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items.front(), "/home/u/x.pallimor");
    EXPECT_TRUE(items.back() == longCallback) << "the sign-in's callback, whole";
}

// A start with the sign-in callback on its command line (a desktop without D-Bus activation) blanks the address in
// its own argument memory, which is what every local user reads in /proc/<pid>/cmdline; the rest stays.
TEST(ArgumentHiding, CallbackAddressesAreBlankedInPlace) {
    std::string program = "/usr/bin/pallimor", bundle = "take.pallimor",
                callback = "pallimor://auth?token=secret&state=s", upper = "PALLIMOR:auth?token=other";
    std::vector<char*> argv = {program.data(), bundle.data(), callback.data(), upper.data()};
    const size_t callbackLength = callback.size();
    App::ArgumentHiding::hideAddresses(int(argv.size()), argv.data());
    EXPECT_EQ(std::string(argv[0]), "/usr/bin/pallimor");
    EXPECT_EQ(std::string(argv[1]), "take.pallimor");
    EXPECT_EQ(callback, std::string(callbackLength, '\0'));
    EXPECT_EQ(std::strlen(argv[3]), 0u);
}

namespace {

// A session bus of the test's own, with nothing on it.
class PrivateBus {
public:
    explicit PrivateBus(const std::filesystem::path& folder) : address("unix:path=" + (folder / "bus").string()) {
        std::ofstream(folder / "bus.conf") << "<busconfig><type>session</type><listen>" << address
                                           << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                                              "<allow send_destination=\"*\"/><allow receive_sender=\"*\"/>"
                                              "<allow own=\"*\"/></policy></busconfig>";
        daemon.start("dbus-daemon", {"--nofork", "--nopidfile",
                                     QString::fromStdString("--config-file=" + (folder / "bus.conf").string())});
        daemon.waitForStarted();
        if (!QTest::qWaitFor([&] { return std::filesystem::exists(folder / "bus"); }, 20'000))
            ADD_FAILURE() << "the test's bus did not start";
    }
    ~PrivateBus() {
        daemon.kill();
        daemon.waitForFinished();
    }

    QDBusConnection connect(const QString& name) const {
        return QDBusConnection::connectToBus(QString::fromStdString(address), name);
    }
    void pause() const { TestSupport::signalProcess(daemon, SIGSTOP); }
    void resume() const { TestSupport::signalProcess(daemon, SIGCONT); }

    const std::string address;

private:
    QProcess daemon;
};

} // namespace

// The application asks for its name without waiting on the bus: a bus that answers late (here stopped until the
// request has gone out) holds nothing up, and the name is the application's once the bus answers. A later one on the
// same bus waits for the name while the first keeps it, and has it as soon as the first lets it go (quitting): no
// start stays off the bus for good.
TEST(ApplicationBusEnv, TheNameIsAskedForWithoutWaitingAndTakenAtTheBussAnswer) {
    TestSupport::TempDir temp;
    PrivateBus daemon(temp.path());
    QDBusConnection first = daemon.connect(QStringLiteral("application-bus-first"));
    QDBusConnection second = daemon.connect(QStringLiteral("application-bus-second"));
    ASSERT_TRUE(first.isConnected() && second.isConnected());
    const QString name = QString::fromLatin1(App::ApplicationBus::serviceName);

    App::ApplicationBus application;
    QSignalSpy joined(&application, &App::ApplicationBus::joined);
    QSignalSpy refused(&application, &App::ApplicationBus::refused);
    daemon.pause();
    application.join(first); // a call that waited for the answer would give up after D-Bus's time-out
    daemon.resume();
    ASSERT_TRUE(TestSupport::reachesCount(joined, 1, 30'000)) << application.refusal();
    EXPECT_EQ(refused.count(), 0);
    EXPECT_EQ(second.interface()->serviceOwner(name).value(), first.baseService());

    App::ApplicationBus late;
    QSignalSpy lateJoined(&late, &App::ApplicationBus::joined);
    QSignalSpy lateRefused(&late, &App::ApplicationBus::refused);
    late.join(second);
    // Its request is in the bus's queue once the bus lists it there.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QDBusMessage queue = QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                                "org.freedesktop.DBus", "ListQueuedOwners");
            queue << name;
            return second.call(queue).arguments().value(0).toStringList().contains(second.baseService());
        },
        30'000));
    EXPECT_EQ(lateJoined.count(), 0);
    EXPECT_EQ(second.interface()->serviceOwner(name).value(), first.baseService());

    application.leave();
    ASSERT_TRUE(TestSupport::reachesCount(lateJoined, 1, 30'000));
    EXPECT_EQ(second.interface()->serviceOwner(name).value(), second.baseService());
    EXPECT_EQ(lateRefused.count(), 0);
    EXPECT_EQ(joined.count(), 1);

    QDBusConnection::disconnectFromBus(QStringLiteral("application-bus-first"));
    QDBusConnection::disconnectFromBus(QStringLiteral("application-bus-second"));
}
