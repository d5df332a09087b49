#include "RunPallimor.h"

#include "tests/support/FfmpegTool.h"
#include "tests/support/MediaProbe.h"
#include "tests/support/ProcessSignal.h"
#include "tests/support/TakeMovieChecks.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestWindows.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>

#include <csignal>
#include <fstream>
#include <vector>

#include <unistd.h>

// Whole takes through the built executable, on the test environment's display and sound server.
namespace {

using TestSupport::Finished;
using TestSupport::runPallimor;
namespace fs = std::filesystem;

QString arg(const fs::path& path) { return QString::fromStdString(path.string()); }

int fragmentCount(const fs::path& movie) {
    if (!fs::exists(movie)) return 0;
    int count = 0;
    for (const auto& box : TestSupport::topLevelBoxes(movie)) count += box.type == "moof";
    return count;
}

bool hasFragment(const fs::path& movie) { return fragmentCount(movie) > 0; }

// Waits (up to `seconds`) until a take has written its first fragment: it has then recorded a second and a half,
// however slowly a busy machine started it.
bool waitForFragment(const fs::path& movie, int seconds) {
    for (int i = 0; i < seconds * 20 && !hasFragment(movie); ++i) QThread::msleep(50);
    return hasFragment(movie);
}

// Waits (up to 20 s) until a take has written its marker: it is then set up.
bool waitForFile(const fs::path& path) {
    for (int i = 0; i < 400 && !fs::exists(path); ++i) QThread::msleep(50);
    return fs::exists(path);
}

struct Probe {
    std::string streams; // "h264,video;aac,audio;…"
    double duration = 0;
};

Probe probe(const fs::path& movie) {
    Probe result;
    std::string output;
    TestSupport::runTool("ffprobe",
                         {"-v", "error", "-show_entries", "stream=codec_name,codec_type", "-of", "csv=p=0", arg(movie)},
                         &output);
    for (const QString& line : QString::fromStdString(output).split('\n', Qt::SkipEmptyParts))
        result.streams += (result.streams.empty() ? "" : ";") + line.trimmed().toStdString();
    TestSupport::runTool("ffprobe", {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", arg(movie)},
                         &output);
    result.duration = QString::fromStdString(output).trimmed().toDouble();
    return result;
}

TEST(HeadlessCLIEnv, RecordsATakeWithBothAudioTracksAndPrintsItsFiles) {
    TestSupport::TempDir folder;
    auto movie = folder / "take.mp4";
    Finished finished = runPallimor({"record", "--duration", "4", "--output", arg(movie), "--mic", "--system-audio"});
    ASSERT_EQ(finished.status, 0) << finished.standardError;
    QStringList lines = QString::fromStdString(finished.standardOutput).split('\n', Qt::SkipEmptyParts);
    // A busy machine may add the line that counts lost frames.
    if (lines.size() == 4 && lines[3].startsWith("pallimor: frames lost: ")) lines.removeLast();
    ASSERT_EQ(lines.size(), 3) << finished.standardOutput;
    EXPECT_EQ(lines[0].toStdString(), "pallimor: recorded " + movie.string());
    EXPECT_EQ(lines[1].toStdString(), "pallimor: telemetry " + (folder / "take.cursor.json").string());
    EXPECT_TRUE(lines[2].startsWith("pallimor: clicks from ")) << lines[2].toStdString();
    EXPECT_TRUE(fs::exists(folder / "take.cursor.json"));
    EXPECT_FALSE(fs::exists(folder / "take.recording")) << "a finished take leaves no marker";

    Probe movieProbe = probe(movie);
    EXPECT_EQ(movieProbe.streams, "h264,video;aac,audio;aac,audio");
    EXPECT_NEAR(movieProbe.duration, 4.0, 1.0);
    TestSupport::expectFramesOnTheTakesTicks(movie, 30);
}

TEST(HeadlessCLIEnv, ThePauseScheduleLeavesThePauseOutOfTheMovie) {
    TestSupport::TempDir folder;
    auto movie = folder / "paused.mp4";
    Finished finished = runPallimor(
        {"record", "--duration", "6", "--output", arg(movie), "--pause-after", "2", "--pause-duration", "2"});
    ASSERT_EQ(finished.status, 0) << finished.standardError;
    EXPECT_NE(finished.standardError.find("pallimor: paused at 2.0s for 2.0s\npallimor: resumed\n"), std::string::npos)
        << finished.standardError;
    EXPECT_NEAR(probe(movie).duration, 4.0, 1.0);
}

TEST(HeadlessCLIEnv, ALengthLimitReachedWhilePausedKeepsWhatWasRecorded) {
    TestSupport::TempDir folder;
    auto movie = folder / "limit.mp4";
    Finished finished = runPallimor(
        {"record", "--duration", "4", "--output", arg(movie), "--pause-after", "2.5", "--pause-duration", "5"});
    ASSERT_EQ(finished.status, 0) << finished.standardError;
    // The movie's own length against the pause point: the frames of a still screen are a second apart, and the
    // last one stands where the pause began.
    EXPECT_GT(probe(movie).duration, 1.5);
    EXPECT_LT(probe(movie).duration, 3.0);
}

TEST(HeadlessCLIEnv, AnExistingOutputIsNeverOverwritten) {
    TestSupport::TempDir folder;
    auto movie = folder / "kept.mp4";
    std::ofstream(movie) << "an earlier take";
    Finished finished = runPallimor({"record", "--duration", "2", "--output", arg(movie)});
    EXPECT_EQ(finished.status, 77);
    EXPECT_EQ(finished.standardError.rfind(
                  "pallimor: could not start recording: output file already exists: " + movie.string(), 0),
              0u)
        << finished.standardError;
    EXPECT_EQ(finished.standardOutput, "");
    std::ifstream in(movie);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "an earlier take");
}

TEST(HeadlessCLIEnv, ATakeKilledMidwayIsListedByRecover) {
    TestSupport::TempDir folder;
    auto movie = folder / "killed.mp4";
    QProcess take;
    take.start(TestSupport::pallimorExecutable(),
               {"record", "--duration", "60", "--output", arg(movie), "--system-audio"});
    ASSERT_TRUE(take.waitForStarted());
    // Killed once the take has written a fragment.
    ASSERT_TRUE(waitForFragment(movie, 30)) << "no fragment within 30 s";
    QThread::msleep(500);
    take.kill(); // SIGKILL: nothing of the take is finished
    ASSERT_TRUE(take.waitForFinished(10'000));
    ASSERT_TRUE(fs::exists(folder / "killed.recording")) << take.readAllStandardError().toStdString();

    Finished finished = runPallimor({"recover", "--dir", arg(folder.path())});
    EXPECT_EQ(finished.status, 0);
    QRegularExpression line(
        "^pallimor: recoverable " + QRegularExpression::escape(arg(movie)) +
        " started \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d \\+0000 \u2014 playable, (\\d+\\.\\d)s\n$");
    auto match = line.match(QString::fromStdString(finished.standardOutput));
    ASSERT_TRUE(match.hasMatch()) << finished.standardOutput;
    EXPECT_GT(match.captured(1).toDouble(), 1.0);
    EXPECT_TRUE(fs::exists(folder / "killed.recording")) << "recover changes nothing";
}

// Ctrl-C, SIGTERM and SIGHUP stop the take as its length limit would: finished, written and reported. A logout sends
// SIGTERM and SIGHUP at once: the second changes nothing of the take's finishing.
TEST(HeadlessCLIEnv, AStopSignalFinishesTheTakeAsCompleted) {
    const std::vector<std::vector<int>> sequences = {{SIGINT}, {SIGTERM}, {SIGHUP}, {SIGTERM, SIGHUP}};
    for (const auto& sequence : sequences) {
        SCOPED_TRACE(::testing::PrintToString(sequence));
        TestSupport::TempDir folder;
        auto movie = folder / "stopped.mp4";
        QProcess take;
        take.start(TestSupport::pallimorExecutable(), {"record", "--duration", "60", "--output", arg(movie)});
        ASSERT_TRUE(take.waitForStarted());
        ASSERT_TRUE(waitForFile(folder / "stopped.recording"));
        QElapsedTimer sinceSetUp;
        sinceSetUp.start();
        // The movie begins when the take records, which a busy machine delays.
        ASSERT_TRUE(waitForFragment(movie, 20));
        QThread::msleep(1500);
        const double signalledAfter = sinceSetUp.elapsed() / 1000.0;
        for (int signal : sequence) TestSupport::signalProcess(take, signal);
        ASSERT_TRUE(take.waitForFinished(20'000));
        EXPECT_EQ(take.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(take.exitCode(), 0) << take.readAllStandardError().toStdString();
        EXPECT_NE(take.readAllStandardOutput().toStdString().find("pallimor: recorded " + movie.string()),
                  std::string::npos);
        EXPECT_TRUE(fs::exists(folder / "stopped.cursor.json"));
        EXPECT_FALSE(fs::exists(folder / "stopped.recording"));
        const double duration = probe(movie).duration;
        EXPECT_GT(duration, 2.8);
        EXPECT_LT(duration, signalledAfter + 0.5) << "the movie ends at the signal";
    }
}

TEST(HeadlessCLIEnv, ASecondCtrlCEndsTheProcessAtOnce) {
    TestSupport::TempDir folder;
    auto movie = folder / "twice.mp4";
    QProcess take;
    take.start(TestSupport::pallimorExecutable(), {"record", "--duration", "60", "--output", arg(movie)});
    ASSERT_TRUE(take.waitForStarted());
    ASSERT_TRUE(waitForFile(folder / "twice.recording"));
    TestSupport::signalProcess(take, SIGINT);
    TestSupport::signalProcess(take, SIGINT);
    ASSERT_TRUE(take.waitForFinished(20'000));
    // Killed by the second signal, or finished before it came: never still recording.
    EXPECT_TRUE(take.exitStatus() == QProcess::CrashExit || take.exitCode() == 0);
}

TEST(HeadlessCLIEnv, RecoverLeavesOutATakeThatIsStillRecording) {
    TestSupport::TempDir folder;
    QProcess take;
    take.start(TestSupport::pallimorExecutable(), {"record", "--duration", "60", "--output", arg(folder / "live.mp4")});
    ASSERT_TRUE(take.waitForStarted());
    ASSERT_TRUE(waitForFile(folder / "live.recording"));
    Finished finished = runPallimor({"recover", "--dir", arg(folder.path())});
    EXPECT_EQ(finished.status, 0);
    EXPECT_EQ(finished.standardOutput, "pallimor: no orphaned recordings found\n");
    take.terminate();
    ASSERT_TRUE(take.waitForFinished(20'000));
    EXPECT_EQ(take.exitCode(), 0);
}

// Its standard output a pipe whose reader is gone before it writes (`pallimor record … | true`): the take is finished
// all the same, and the lost lines are a failed write that the status and standard error report, not a signal.
TEST(HeadlessCLIEnv, AClosedOutputIsAWriteErrorNotASignal) {
    TestSupport::TempDir folder;
    auto movie = folder / "piped.mp4";
    const std::vector<QStringList> commands = {{"record", "--duration", "2", "--output", arg(movie)},
                                               {"recover", "--dir", arg(folder.path())}};
    for (const QStringList& command : commands) {
        SCOPED_TRACE(command.join(' ').toStdString());
        Finished finished = TestSupport::runPallimorWith(
            TestSupport::spoiling(STDOUT_FILENO, TestSupport::SpoiledStream::readerGone), command);
        EXPECT_EQ(finished.status, 74) << "(-1: ended by a signal) " << finished.standardError;
        EXPECT_NE(finished.standardError.find("pallimor: could not write to standard output"), std::string::npos)
            << finished.standardError;
    }
    EXPECT_NEAR(probe(movie).duration, 2.0, 1.0) << "the take was not finished";
}

// Started without some of its standard streams (`pallimor record … >&-`), a take keeps their numbers from its own
// files: the first one it opens, the event loop's wake-up descriptor, would otherwise become its standard output and
// take the lines meant for the terminal. Its lines to a stream it was not given are lost as any to a closed output.
TEST(HeadlessCLIEnv, AStreamClosedAtStartHoldsNoneOfTheTakesFiles) {
    struct Row {
        std::vector<int> closed;
        int status;
        QProcess::ProcessChannel open;
        std::string told; // the start of what the stream still open says
    };
    const Row rows[] = {
        {{STDIN_FILENO, STDOUT_FILENO}, 74, QProcess::StandardError, "pallimor: could not write to standard output"},
        {{STDERR_FILENO}, 0, QProcess::StandardOutput, "pallimor: recorded "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("closed: " + testing::PrintToString(row.closed));
        TestSupport::TempDir folder;
        QProcess take;
        take.setChildProcessModifier([closed = row.closed] {
            for (int descriptor : closed) ::close(descriptor);
        });
        take.start(TestSupport::pallimorExecutable(), {"record", "--duration", "3", "--output", arg(folder / "t.mp4")});
        ASSERT_TRUE(take.waitForStarted());
        // Set up: whatever it keeps open for the take is open now.
        ASSERT_TRUE(waitForFile(folder / "t.recording"));
        const fs::path own = "/proc/" + std::to_string(take.processId()) + "/fd";
        for (int descriptor : row.closed) {
            std::error_code error;
            EXPECT_EQ(fs::read_symlink(own / std::to_string(descriptor), error), fs::path("/dev/null")) << descriptor;
        }
        ASSERT_TRUE(take.waitForFinished(60'000));
        ASSERT_EQ(take.exitStatus(), QProcess::NormalExit) << "ended by a signal";
        EXPECT_EQ(take.exitCode(), row.status);
        take.setReadChannel(row.open);
        const std::string told = take.readAll().toStdString();
        EXPECT_TRUE(told.starts_with(row.told)) << told;
        EXPECT_NEAR(probe(folder / "t.mp4").duration, 3.0, 1.0) << "the take was not finished";
    }
}

// The movie's folder removed under a running take: the take fails and says so.
TEST(HeadlessCLIEnv, ATakeWhoseFolderIsDeletedFails) {
    TestSupport::TempDir parent;
    const fs::path folder = parent / "takes";
    fs::create_directory(folder);
    QProcess take;
    take.start(TestSupport::pallimorExecutable(), {"record", "--duration", "60", "--output", arg(folder / "gone.mp4")});
    ASSERT_TRUE(take.waitForStarted());
    // Recording, not still starting (a start that fails is another outcome).
    ASSERT_TRUE(waitForFragment(folder / "gone.mp4", 30));
    fs::remove_all(folder);
    ASSERT_TRUE(take.waitForFinished(30'000));
    EXPECT_EQ(take.exitCode(), 70);
    const std::string errors = take.readAllStandardError().toStdString();
    EXPECT_NE(errors.find("pallimor: recording failed mid-capture: "), std::string::npos) << errors;
    EXPECT_NE(errors.find("deleted while it was being written"), std::string::npos) << errors;
}

// What `pallimor recover` finds playable in the take of `folder`, in seconds; -1 when it says nothing of it.
double playableSeconds(const fs::path& folder) {
    Finished finished = runPallimor({"recover", "--dir", arg(folder)});
    QRegularExpression playable("playable, (\\d+\\.\\d)s");
    auto match = playable.match(QString::fromStdString(finished.standardOutput));
    EXPECT_TRUE(match.hasMatch()) << finished.standardOutput;
    return match.hasMatch() ? match.captured(1).toDouble() : -1;
}

// A take killed outright keeps every fragment it had written, whether the screen is still (a frame a second) or
// changing: a copy of its movie taken just before the kill, recovered alone, holds no more than the take recovers.
// On a still screen the fragments come at all only because they are cut on the writer's clock, not when a frame
// comes. What it keeps reads as a finished take does: frames on the take's ticks, its frame rate, a clean decode.
// Measured against the movie itself, never against this test's clock: a busy machine delays the take, not the rule.
TEST(HeadlessCLIEnv, AKilledTakeKeepsEveryFragmentItWrote) {
    TestSupport::TestWindows windows(qEnvironmentVariable("DISPLAY").toStdString());
    const uint32_t window = windows.create(0, 0, 800, 600, 0x204080);
    for (bool changing : {false, true}) {
        for (int fragments : {3, 6}) {
            SCOPED_TRACE((changing ? "changing, killed after " : "still, killed after ") + std::to_string(fragments) +
                         " fragments");
            TestSupport::TempDir folder;
            TestSupport::TempDir copyFolder;
            QProcess take;
            take.start(TestSupport::pallimorExecutable(),
                       {"record", "--duration", "60", "--output", arg(folder / "k.mp4"), "--mic", "--system-audio"});
            ASSERT_TRUE(take.waitForStarted());
            int colour = 0;
            for (int wait = 0; wait < 3000 && fragmentCount(folder / "k.mp4") < fragments; ++wait) {
                if (changing) windows.fill(window, uint32_t(++colour * 40503) & 0xffffff);
                QThread::msleep(20);
            }
            ASSERT_GE(fragmentCount(folder / "k.mp4"), fragments) << "the take wrote too few fragments in a minute";
            fs::copy_file(folder / "k.mp4", copyFolder / "k.mp4");
            fs::copy_file(folder / "k.recording", copyFolder / "k.recording");
            take.kill();
            ASSERT_TRUE(take.waitForFinished(10'000));

            const double copied = playableSeconds(copyFolder.path());
            const double kept = playableSeconds(folder.path());
            EXPECT_GE(copied, 1.5) << "the fragments already written hold the take's first cut";
            EXPECT_GE(kept, copied) << "the kill lost what the movie held";
            EXPECT_GE(TestSupport::lastFrameSeconds(folder / "k.mp4"),
                      TestSupport::lastFrameSeconds(copyFolder / "k.mp4"))
                << "the picture too";
            TestSupport::expectFramesOnTheTakesTicks(folder / "k.mp4", 30);
        }
    }
}

} // namespace
