#include "RunPallimor.h"

#include "tests/support/FfmpegTool.h"
#include "tests/support/MediaProbe.h"
#include "tests/support/TakeMovieChecks.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <cstdlib>
#include <string>

// Whole takes on a Wayland desktop, through the ScreenCast portal: run under `PALLIMOR_TEST_WAYLAND=1
// scripts/test-env` (sway's headless output on an orange background, a clock terminal redrawing at its top left).
// Elsewhere they are skipped.
namespace {

using TestSupport::arg;
using TestSupport::Finished;
using TestSupport::runPallimor;
namespace fs = std::filesystem;

bool onWaylandTestDesktop() {
    const char* type = std::getenv("XDG_SESSION_TYPE");
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    return type && std::string(type) == "wayland" && desktop && std::string(desktop) == "sway" &&
           std::getenv("PALLIMOR_TEST_ENV");
}

std::string swaymsg(const QStringList& arguments) {
    std::string output;
    TestSupport::runTool("swaymsg", arguments, &output);
    return output;
}

// The sway output's size in pixels.
std::pair<int, int> outputSize() {
    const QString outputs = QString::fromStdString(swaymsg({"-t", "get_outputs", "-r"}));
    auto match = QRegularExpression(R"("current_mode":\s*\{\s*"width":\s*(\d+),\s*"height":\s*(\d+))").match(outputs);
    if (!match.hasMatch()) return {0, 0};
    return {match.captured(1).toInt(), match.captured(2).toInt()};
}

// One decoded frame at `seconds` as packed RGB.
std::vector<uint8_t> frameAt(const fs::path& movie, double seconds, int width, int height) {
    std::string output;
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-nostdin", "-v", "error", "-ss", QString::number(seconds), "-i", arg(movie), "-frames:v",
                            "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    ffmpeg.waitForFinished(60'000);
    QByteArray bytes = ffmpeg.readAllStandardOutput();
    if (bytes.size() != qsizetype(width) * height * 3) return {};
    return {bytes.begin(), bytes.end()};
}

struct Rgb {
    int r = 0, g = 0, b = 0;
};

Rgb pixel(const std::vector<uint8_t>& frame, int width, int x, int y) {
    const std::size_t at = (std::size_t(y) * width + x) * 3;
    return {frame[at], frame[at + 1], frame[at + 2]};
}

// The session's background, #ff8000, within what the encoder's colour conversion moves it.
bool isBackground(Rgb colour) {
    return std::abs(colour.r - 255) <= 12 && std::abs(colour.g - 128) <= 12 && std::abs(colour.b - 0) <= 12;
}

std::string decodeErrors(const fs::path& movie) {
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-nostdin", "-v", "error", "-i", arg(movie), "-f", "null", "-"});
    ffmpeg.waitForFinished(120'000);
    return ffmpeg.readAllStandardError().toStdString();
}

class WaylandTakeEnv : public ::testing::Test {
protected:
    void SetUp() override {
        if (!onWaylandTestDesktop()) GTEST_SKIP() << "not on the Wayland test desktop (PALLIMOR_TEST_WAYLAND=1)";
    }
};

TEST_F(WaylandTakeEnv, RecordsTheOutputThroughThePortalOnTheFrameGrid) {
    TestSupport::TempDir folder;
    const fs::path movie = folder / "wayland.mp4";
    Finished finished = runPallimor({"record", "--duration", "5", "--output", arg(movie)});
    ASSERT_EQ(finished.status, 0) << finished.standardError;

    const auto [width, height] = outputSize();
    ASSERT_GT(width, 0);
    const TestSupport::ProbeResult probed = TestSupport::probe(movie);
    ASSERT_FALSE(probed.streams.empty());
    EXPECT_EQ(probed.streams[0].value("width", 0), width);
    EXPECT_EQ(probed.streams[0].value("height", 0), height);
    TestSupport::expectFramesOnTheTakesTicks(movie, 30);
    EXPECT_EQ(decodeErrors(movie), "");
    EXPECT_GT(TestSupport::videoSeconds(movie), 4.0);

    // The background around the clock terminal, and the terminal's dark face with a clock that changes.
    const std::vector<uint8_t> early = frameAt(movie, 1.0, width, height);
    const std::vector<uint8_t> late = frameAt(movie, 4.0, width, height);
    ASSERT_FALSE(early.empty());
    ASSERT_FALSE(late.empty());
    EXPECT_TRUE(isBackground(pixel(late, width, width - 40, height - 40)));
    EXPECT_TRUE(isBackground(pixel(late, width, width / 2 + 200, height / 2)));
    EXPECT_FALSE(isBackground(pixel(late, width, 300, 200))) << "the clock terminal is missing";
    bool clockChanged = false;
    for (int y = 0; y < 40 && !clockChanged; ++y)
        for (int x = 0; x < 320 && !clockChanged; ++x)
            clockChanged = std::abs(int(early[(y * width + x) * 3]) - int(late[(y * width + x) * 3])) > 40;
    EXPECT_TRUE(clockChanged) << "the redrawing clock shows the same picture at 1 s and 4 s";
}

TEST_F(WaylandTakeEnv, AStillScreenStillHasItsFirstPicture) {
    // Without the clock nothing on the screen changes, and the portal sends no picture of its own.
    swaymsg({"[app_id=pallimor-test-clock]", "move", "scratchpad"});
    struct ShowClockAgain {
        ~ShowClockAgain() { swaymsg({"[app_id=pallimor-test-clock]", "scratchpad", "show"}); }
    } showClockAgain;
    QThread::msleep(300);

    TestSupport::TempDir folder;
    const fs::path movie = folder / "still.mp4";
    Finished finished = runPallimor({"record", "--duration", "3", "--output", arg(movie)});
    ASSERT_EQ(finished.status, 0) << finished.standardError;
    const auto [width, height] = outputSize();
    const std::vector<uint8_t> first = frameAt(movie, 0, width, height);
    ASSERT_FALSE(first.empty()) << "the take of a still screen has no picture";
    EXPECT_TRUE(isBackground(pixel(first, width, 300, 200)));
    EXPECT_TRUE(isBackground(pixel(first, width, width - 40, height - 40)));
    EXPECT_GT(TestSupport::videoSeconds(movie), 2.0) << "the still picture is held for the whole take";
    EXPECT_EQ(decodeErrors(movie), "");
}

TEST_F(WaylandTakeEnv, ATakeKilledMidwayIsRecoveredAsOnX11) {
    TestSupport::TempDir folder;
    const fs::path movie = folder / "killed.mp4";
    QProcess take;
    take.start(PALLIMOR_EXECUTABLE, {"record", "--duration", "60", "--output", arg(movie)});
    ASSERT_TRUE(take.waitForStarted());
    bool fragment = false;
    for (int i = 0; i < 600 && !fragment; ++i) {
        QThread::msleep(50);
        if (fs::exists(movie))
            for (const auto& box : TestSupport::topLevelBoxes(movie)) fragment = fragment || box.type == "moof";
    }
    ASSERT_TRUE(fragment) << "no fragment within 30 s";
    QThread::msleep(500);
    take.kill(); // SIGKILL
    ASSERT_TRUE(take.waitForFinished(10'000));
    ASSERT_TRUE(fs::exists(folder / "killed.recording"));

    Finished listed = runPallimor({"recover", "--dir", arg(folder.path())});
    EXPECT_EQ(listed.status, 0);
    EXPECT_NE(listed.standardOutput.find("playable"), std::string::npos) << listed.standardOutput;
    EXPECT_GT(TestSupport::lastFrameSeconds(movie), 1.0);
}

} // namespace
