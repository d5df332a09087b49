#include "app/Modes/OpenEditorCLI.h"

#include "tests/support/EditorFixtureFolder.h"
#include "tests/support/FolderContents.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

std::string visibleWindows(const QString& name) {
    QProcess search;
    search.start("xdotool", {"search", "--onlyvisible", "--name", name});
    search.waitForFinished(10'000);
    return search.readAllStandardOutput().toStdString();
}

// The real program on the session's display and sound server: the smoke run of the editor window.
TEST(OpenEditorEnv, SmokeRunMapsPlaysAndClosesByItselfLeavingNothingBehind) {
    TestSupport::TempDir temp;
    fs::create_directories(temp / "fixture");
    fs::create_directories(temp / "tmp");
    TestSupport::copyEditorFixture(temp / "fixture");
    const auto before = TestSupport::namesIn(temp / "fixture");

    QProcess run;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("TMPDIR", QString::fromStdString((temp / "tmp").string()));
    run.setProcessEnvironment(environment);
    run.start(TestSupport::pallimorExecutable(),
              {"open-editor", "--duration", "5", QString::fromStdString((temp / "fixture").string())});
    ASSERT_TRUE(run.waitForStarted());
    QElapsedTimer waited;
    waited.start();
    bool mapped = false;
    while (!mapped && run.state() == QProcess::Running && waited.elapsed() < 60'000) {
        mapped = !visibleWindows("Onboarding walkthrough").empty();
        if (!mapped) QThread::msleep(200);
    }
    EXPECT_TRUE(mapped) << "the editor window appeared on the display";
    ASSERT_TRUE(run.waitForFinished(90'000));
    const std::string out = run.readAllStandardOutput().toStdString();
    const std::string err = run.readAllStandardError().toStdString();
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 0) << err;

    std::istringstream lines(out);
    std::vector<std::string> printed;
    for (std::string line; std::getline(lines, line);) printed.push_back(line);
    ASSERT_EQ(printed.size(), 4u) << out << err;
    EXPECT_EQ(printed[0], "open-editor: opening " + (temp / "fixture" / "recording-e1-fixture.mp4").string());
    EXPECT_EQ(printed[1], "open-editor: source 'Onboarding walkthrough', mic audible");
    EXPECT_TRUE(printed[2].starts_with("open-editor: loaded. duration 6.00s, auto-zooms ")) << printed[2];
    EXPECT_EQ(printed[3], "open-editor: --duration elapsed, closing (smoke run).");
    EXPECT_EQ(TestSupport::namesIn(temp / "fixture"), before) << "no project file, no cache beside the recording";
    EXPECT_TRUE(TestSupport::namesIn(temp / "tmp").empty()) << "the run's temporary files are gone";
}

// Ctrl+Q in the editor ends the run as the application's Quit would, with no --duration to end it otherwise.
TEST(OpenEditorEnv, CtrlQQuits) {
    TestSupport::TempDir temp;
    fs::create_directories(temp / "fixture");
    fs::create_directories(temp / "tmp");
    TestSupport::copyEditorFixture(temp / "fixture");
    QProcess run;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("TMPDIR", QString::fromStdString((temp / "tmp").string()));
    run.setProcessEnvironment(environment);
    run.start(TestSupport::pallimorExecutable(), {"open-editor", QString::fromStdString((temp / "fixture").string())});
    ASSERT_TRUE(run.waitForStarted());
    QElapsedTimer waited;
    waited.start();
    std::string window;
    while (window.empty() && run.state() == QProcess::Running && waited.elapsed() < 60'000) {
        window = visibleWindows("Onboarding walkthrough");
        if (window.empty()) QThread::msleep(200);
    }
    ASSERT_FALSE(window.empty()) << "the editor window appeared on the display";
    window = window.substr(0, window.find('\n'));
    QProcess::execute("xdotool", {"windowactivate", "--sync", QString::fromStdString(window)});
    QProcess::execute("xdotool", {"key", "--clearmodifiers", "ctrl+q"});
    const bool ended = run.waitForFinished(60'000);
    if (!ended) {
        run.kill();
        run.waitForFinished(10'000);
    }
    ASSERT_TRUE(ended) << "the run ended on Ctrl+Q";
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    EXPECT_TRUE(TestSupport::namesIn(temp / "tmp").empty()) << "the run's temporary files are gone";
}

TEST(OpenEditorEnv, AnUnresolvablePathIsOneLineAndStatusOne) {
    TestSupport::TempDir temp;
    QProcess run;
    run.start(TestSupport::pallimorExecutable(),
              {"open-editor", QString::fromStdString((temp / "missing.mp4").string())});
    ASSERT_TRUE(run.waitForFinished(60'000));
    EXPECT_EQ(run.exitCode(), 1);
    EXPECT_EQ(run.readAllStandardError().toStdString(),
              "open-editor: no such file or folder: " + (temp / "missing.mp4").string() + "\n");
    EXPECT_TRUE(run.readAllStandardOutput().isEmpty());
}

} // namespace
