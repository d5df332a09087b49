// The real application quitting while work is under way, and a start while it does not answer.

#include "PallimorCloud/Account/ApplicationIdentity.h"
#include "PallimorCloud/Account/TokenStore.h"
#include "PallimorCloud/Service/PallimorConfig.h"
#include "app/Shell/ApplicationBus.h"
#include "app/Shell/SingleInstance.h"
#include "tests/PallimorApp/ApplicationEnvFixture.h"
#include "tests/support/FfmpegTool.h"
#include "tests/support/LoopbackHttpService.h"
#include "tests/support/ProcessSignal.h"
#include "tests/support/PumpUntil.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Reply = TestSupport::LoopbackHttpService::Reply;

namespace {

// A quit is over within this: far beyond the teardown's few seconds, short of the minute a transfer waits for an answer
// and of the half minute a desktop tool is given.
constexpr int quitBoundMs = 20'000;

class ApplicationQuitEnv : public ApplicationEnvSupport::ApplicationEnv {
protected:
    void TearDown() override {
        std::ofstream(temp / "tools" / "released").flush(); // a held tool, orphaned by the quit, ends too
        ApplicationEnv::TearDown();
    }

    fs::path channel() const { return temp / "run" / "pallimor-application"; }

    // The desktop's tool that a start runs on its pool when it removes a desktop entry left by a build that is gone
    // (as every start does first, wherever the program lies), standing in for a job that cannot stop: it says when it
    // has started and holds the job until the test ends (or a minute).
    void holdTheDesktopTool() {
        const fs::path tools = temp / "tools";
        fs::create_directories(tools);
        const fs::path tool = tools / "update-desktop-database";
        std::ofstream(tool) << "#!/bin/sh\n: > '" << (tools / "started").string() << "'\ni=0\nwhile [ ! -e '"
                            << (tools / "released").string()
                            << "' ] && [ $i -lt 600 ]; do sleep 0.1; i=$((i+1)); done\n";
        fs::permissions(tool, fs::perms::owner_all);
        env.set("PATH", tools.string() + ":" + std::getenv("PATH"));
        leaveTheEntryOfAGoneBuild();
    }
    // The entry the next start removes, and so runs the tool.
    void leaveTheEntryOfAGoneBuild() const {
        fs::remove(temp / "tools" / "started");
        const fs::path applications = temp / "home" / ".local" / "share" / "applications";
        fs::create_directories(applications);
        std::ofstream(applications / (std::string(PallimorCloud::ApplicationIdentity::entryName) + ".desktop"))
            << "[Desktop Entry]\nType=Application\nName=Pallimor\nExec=" << (temp / "gone" / "pallimor").string()
            << " %U\n";
    }
    bool toolStarted() const { return fs::exists(temp / "tools" / "started"); }

    // The process that holds the application's name on the session bus; 0 when none does.
    static qint64 nameOwner() {
        QDBusReply<uint> pid = QDBusConnection::sessionBus().interface()->servicePid(
            QString::fromLatin1(App::ApplicationBus::serviceName));
        return pid.isValid() ? qint64(pid.value()) : 0;
    }

    // Quits as a logout does and waits for the teardown to begin: the channel is gone.
    void quitAndWaitForTheTeardown() {
        ASSERT_TRUE(TestSupport::signalProcess(application, SIGTERM));
        ASSERT_TRUE(TestSupport::eventually([&] { return !fs::exists(channel()); }, 30s))
            << application.readAllStandardError().toStdString();
    }

    void expectEndedWithStatusZero(QProcess& process) {
        ASSERT_TRUE(process.state() == QProcess::NotRunning || process.waitForFinished(quitBoundMs))
            << "still running " << quitBoundMs / 1000 << " s after the quit";
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    }

    std::vector<std::string> pendingUploads() const {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& item : fs::directory_iterator(PallimorCloud::PallimorConfig::pendingUploadsDirectory(), error))
            names.push_back(item.path().filename().string());
        return names;
    }
};

} // namespace

// Work that cannot stop (here a desktop tool that does not return) holds the quit no longer than its limit: the process
// ends with status 0 within a few seconds. The application's name on the session bus and its channel go as the quit
// begins, while it still waits; a start meanwhile waits for it and then becomes the application, with the name.
TEST_F(ApplicationQuitEnv, AQuitWhileWorkCannotStopEndsWithinItsLimitAndGivesUpTheNameAtOnce) {
    holdTheDesktopTool();
    startApplication();
    ASSERT_TRUE(TestSupport::eventually([&] { return toolStarted(); }, 30s)) << "the pool's job did not start";
    ASSERT_TRUE(TestSupport::eventually([&] { return nameOwner() == application.processId(); }, 30s));

    quitAndWaitForTheTeardown();
    const bool nameFree = TestSupport::eventually([&] { return nameOwner() == 0; }, 30s);
    const bool stillEnding = application.state() == QProcess::Running;
    QProcess next;
    next.setProcessEnvironment(environment());
    next.setWorkingDirectory(QString::fromStdString((temp / "work").string()));
    next.start(TestSupport::pallimorExecutable(), {});
    expectEndedWithStatusZero(application);
    EXPECT_TRUE(nameFree && stillEnding) << "the name went only with the process";

    ASSERT_TRUE(next.waitForStarted());
    EXPECT_TRUE(TestSupport::eventually([&] { return nameOwner() == next.processId(); }, 30s))
        << next.readAllStandardError().toStdString();
    EXPECT_TRUE(fs::exists(channel()));
    stop(next);
}

// A logout's later signal during the teardown neither kills the application half-way through nor waits out the work
// that holds it: the process ends at once with status 0.
TEST_F(ApplicationQuitEnv, ASignalDuringTheTeardownEndsItWithStatusZero) {
    holdTheDesktopTool();
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        leaveTheEntryOfAGoneBuild(); // so the tool runs and holds the teardown every time
        startApplication();
        ASSERT_TRUE(TestSupport::eventually([&] { return toolStarted(); }, 30s)) << "the pool's job did not start";
        quitAndWaitForTheTeardown();
        ASSERT_TRUE(TestSupport::signalProcess(application, signal));
        expectEndedWithStatusZero(application);
    }
}

// An upload under way at quit stops, its record kept: the next start carries it on, with the same reservation, to
// the end.
TEST_F(ApplicationQuitEnv, AQuitDuringAnUploadKeepsItsRecordForTheNextStart) {
    TestSupport::LoopbackHttpService service;
    env.set("PALLIMOR_BASE_URL", service.baseURL());
    PallimorCloud::TokenStore::save("tok-quit");
    const std::string base = service.baseURL();
    service.answer("POST", "/api/uploads",
                   Reply::json(200, R"({"video_id":"v1","slug":"abc","share_url":"https://share.example/abc",)"
                                    R"("put_video_url":")" +
                                        base + R"(/store/video?sig=v","put_thumb_url":")" + base +
                                        R"(/store/thumb?sig=t"})"));
    service.answer("POST", "/api/videos/v1/complete",
                   Reply::json(200, R"({"video_id":"v1","slug":"abc","status":"ready"})"));
    // The upload begins from the command line and is queued when the storage refuses it.
    service.answer("PUT", "/store/video", Reply::json(503, "busy"));
    TestSupport::makeTestMovie(temp / "work" / "take.mp4", {1.0});
    ASSERT_EQ(pallimor({"upload", "take.mp4", "--no-thumb"}).status, 75);
    ASSERT_EQ(pendingUploads().size(), 1u);

    // The application carries it on at its start, to a storage that takes the file and never answers.
    service.answer("PUT", "/store/video", Reply::silence());
    const auto tried = service.requests("PUT", "/store/video").size();
    startApplication();
    ASSERT_TRUE(TestSupport::eventually([&] { return service.requests("PUT", "/store/video").size() > tried; }, 60s))
        << application.readAllStandardError().toStdString();
    ASSERT_TRUE(TestSupport::signalProcess(application, SIGTERM));
    expectEndedWithStatusZero(application);
    EXPECT_EQ(pendingUploads().size(), 1u) << "the record is kept";

    service.answer("PUT", "/store/video", Reply::json(200, ""));
    startApplication();
    EXPECT_TRUE(TestSupport::eventually([&] { return pendingUploads().empty(); }, 60s))
        << application.readAllStandardError().toStdString();
    EXPECT_EQ(service.requests("POST", "/api/videos/v1/complete").size(), 1u);
    EXPECT_EQ(service.requests("POST", "/api/uploads").size(), 1u) << "the same reservation carried on";
    stop(application);
    PallimorCloud::TokenStore::clear();
}

// A start that cannot reach the running application, stopped with its queue of connections full, does not become a
// second application on the same store beside it: it says so and exits 69, leaving the channel as it was, and the
// application, once it runs again, still takes the starts that follow.
TEST_F(ApplicationQuitEnv, AStartThatCannotReachAStoppedApplicationSaysSoAndLeavesItsChannel) {
    startApplication();
    ASSERT_TRUE(TestSupport::signalProcess(application, SIGSTOP));
    std::vector<int> waiting; // connections nobody accepts, until the queue is full
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, channel().c_str(), sizeof(address.sun_path) - 1);
    for (int i = 0; i < 4096; ++i) {
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
            ::close(fd);
            break;
        }
        waiting.push_back(fd);
    }
    const auto refused = pallimor({});
    for (int fd : waiting) ::close(fd);
    EXPECT_EQ(refused.status, 69);
    EXPECT_TRUE(refused.err.starts_with("pallimor: could not reach or become the running application (" +
                                        channel().string() + "): another process of this user holds the channel"))
        << refused.err;
    EXPECT_TRUE(fs::exists(channel()));

    ASSERT_TRUE(TestSupport::signalProcess(application, SIGCONT));
    EXPECT_EQ(pallimor({}).status, 0) << "handed to the running application";
    EXPECT_EQ(application.state(), QProcess::Running);
}
