#include "RunPallimor.h"

#include "app/Common/UserDefaults.h"
#include "app/Onboarding/OnboardingWindowController.h"
#include "app/Recorder/WaylandNotice.h"
#include "tests/support/FfmpegTool.h"
#include "tests/support/MediaProbe.h"
#include "tests/support/TakeMovieChecks.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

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
    take.start(TestSupport::pallimorExecutable(), {"record", "--duration", "60", "--output", arg(movie)});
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

// ---- the application itself

std::string xdotool(const QStringList& arguments) {
    QProcess process;
    process.start("xdotool", arguments);
    process.waitForFinished(30'000);
    return process.readAllStandardOutput().toStdString();
}

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
};

Geometry geometry(const std::string& window) {
    std::istringstream lines(xdotool({"getwindowgeometry", "--shell", QString::fromStdString(window)}));
    Geometry result;
    for (std::string line; std::getline(lines, line);) {
        const auto equals = line.find('=');
        if (equals == std::string::npos) continue;
        const int value = std::atoi(line.c_str() + equals + 1);
        const std::string key = line.substr(0, equals);
        if (key == "X") result.x = value;
        if (key == "Y") result.y = value;
        if (key == "WIDTH") result.width = value;
        if (key == "HEIGHT") result.height = value;
    }
    return result;
}

void click(int x, int y) {
    // XTEST through XWayland: the X server moves its own pointer, which the compositor's does not follow, so no
    // --sync (it would wait for the compositor's pointer).
    xdotool({"mousemove", QString::number(x), QString::number(y), "click", "1"});
    QThread::msleep(1500);
}

template <typename Condition>
bool waitFor(Condition condition, int timeoutMs = 30'000) {
    QElapsedTimer waited;
    waited.start();
    while (!condition()) {
        if (waited.elapsed() > timeoutMs) return false;
        QThread::msleep(100);
    }
    return true;
}

// The running application on the Wayland test desktop, its windows X11 clients of XWayland, with a tray (trayer on
// XWayland, where a desktop's own panel would hold the icon) and a returning user's settings.
class WaylandApplicationEnv : public WaylandTakeEnv {
protected:
    void SetUp() override {
        WaylandTakeEnv::SetUp();
        if (IsSkipped()) return;
        auto defaults = App::UserDefaults::standard();
        defaults->setValue(App::OnboardingWindowController::completedKey, true);
        defaults->remove(App::WaylandNotice::toldKey);
        defaults->sync();
        environment.insert("QT_QPA_PLATFORM", "xcb");
        tray.setProcessEnvironment(environment);
        tray.start("trayer", {"--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24",
                              "--SetDockType", "true", "--expand", "false", "--transparent", "false"});
        ASSERT_TRUE(tray.waitForStarted());
        ASSERT_TRUE(waitFor([] { return !xdotool({"search", "--onlyvisible", "--class", "trayer"}).empty(); }));
        application.setProcessEnvironment(environment);
        application.start(TestSupport::pallimorExecutable(), {});
        ASSERT_TRUE(application.waitForStarted());
    }

    void TearDown() override {
        for (QProcess* process : {&application, &tray}) {
            if (process->state() == QProcess::NotRunning) continue;
            process->terminate();
            if (!process->waitForFinished(10'000)) {
                process->kill();
                process->waitForFinished();
            }
        }
    }

    // The visible windows of the application called `title`.
    std::vector<std::string> windows(const std::string& title) const {
        std::vector<std::string> found;
        std::istringstream lines(
            xdotool({"search", "--onlyvisible", "--pid", QString::number(application.processId())}));
        for (std::string line; std::getline(lines, line);)
            if (!line.empty() && xdotool({"getwindowname", QString::fromStdString(line)}) == title + "\n")
                found.push_back(line);
        return found;
    }

    std::optional<Geometry> trayIcon() const {
        for (const std::string& window : windows("Pallimor"))
            if (geometry(window).height <= 48) return geometry(window);
        return std::nullopt;
    }

    std::optional<Geometry> openPopover() {
        const std::optional<Geometry> icon = trayIcon();
        if (!icon) return std::nullopt;
        click(icon->x + icon->width / 2, icon->y + icon->height / 2);
        if (!waitFor([&] { return !windows("Pallimor Recorder").empty(); }, 20'000)) return std::nullopt;
        return geometry(windows("Pallimor Recorder").at(0));
    }

    // The popover's Record button, above its bottom bar, pressed.
    static void pressRecord(const Geometry& popover) {
        click(popover.x + popover.width / 2, popover.y + popover.height - 57);
    }

    std::string log() { return application.readAllStandardError().toStdString(); }

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QProcess tray;
    QProcess application;
};

// The popover's Record button starts a take of the Wayland output through the portal (after the first take's
// notice), and the same button in the reopened popover stops it: the movie has the output's size on the frame grid,
// decodes silently, shows the desktop's background and its redrawing clock, and not the heads-up panel (which the
// desktop would have recorded).
TEST_F(WaylandApplicationEnv, ThePopoversRecordButtonRecordsTheWaylandOutput) {
    ASSERT_TRUE(waitFor([&] { return trayIcon().has_value(); })) << "no tray icon: " << log();
    // sway tiles the library window over the whole output and floats the tray in the middle: the library is put
    // away and the tray goes to the top right corner, where a desktop's panel holds it.
    ASSERT_TRUE(waitFor([&] { return !windows("Pallimor Library").empty(); }));
    swaymsg({"[title=\"^Pallimor Library$\"]", "move", "scratchpad"});
    const auto [outputWidth, outputHeight] = outputSize();
    swaymsg({"[class=\"(?i)trayer\"]", "move", "absolute", "position", QString::number(outputWidth - 180), "0"});
    ASSERT_TRUE(waitFor([&] { return trayIcon() && trayIcon()->y < 48; })) << "the tray stays in the middle";

    const std::optional<Geometry> popover = openPopover();
    ASSERT_TRUE(popover) << log();
    ASSERT_LE(popover->y + popover->height, outputHeight) << "the Record button is off the output";
    pressRecord(*popover);
    // The first take on this desktop tells what Wayland withholds, once, before it starts; Return takes its OK.
    ASSERT_TRUE(waitFor([&] { return !windows(App::WaylandNotice::alert().title).empty(); })) << log();
    xdotool({"key", "Return"});
    ASSERT_TRUE(waitFor([&] { return windows(App::WaylandNotice::alert().title).empty(); }));
    EXPECT_TRUE(App::UserDefaults::standard()->value(App::WaylandNotice::toldKey).toBool()) << "remembered";
    const fs::path folder = fs::path(std::getenv("HOME")) / "Videos" / "Pallimor";
    auto takes = [&] {
        std::vector<fs::path> found;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder, error))
            if (entry.path().extension() == ".mp4") found.push_back(entry.path());
        return found;
    };
    ASSERT_TRUE(waitFor([&] { return !takes().empty(); })) << log();
    const fs::path movie = takes().at(0);
    const fs::path marker = fs::path(movie).replace_extension(".recording");
    QThread::msleep(4000);

    const std::optional<Geometry> again = openPopover();
    ASSERT_TRUE(again) << "the popover opens during the take: " << log();
    pressRecord(*again);
    ASSERT_TRUE(waitFor([&] { return !fs::exists(marker); }, 60'000)) << "the second press stopped the take";
    EXPECT_TRUE(windows(App::WaylandNotice::alert().title).empty()) << "told once only";

    const TestSupport::ProbeResult probed = TestSupport::probe(movie);
    ASSERT_FALSE(probed.streams.empty());
    const int width = probed.streams[0].value("width", 0);
    const int height = probed.streams[0].value("height", 0);
    EXPECT_EQ(width, outputWidth);
    EXPECT_EQ(height, outputHeight);
    TestSupport::expectFramesOnTheTakesTicks(movie, 30);
    EXPECT_EQ(decodeErrors(movie), "");
    ASSERT_GT(TestSupport::videoSeconds(movie), 3.0);

    const std::vector<uint8_t> early = frameAt(movie, 1.0, width, height);
    const std::vector<uint8_t> late = frameAt(movie, 3.0, width, height);
    ASSERT_FALSE(early.empty());
    ASSERT_FALSE(late.empty());
    EXPECT_TRUE(isBackground(pixel(late, width, width / 2 + 200, height / 2)));
    EXPECT_FALSE(isBackground(pixel(late, width, 300, 200))) << "the clock terminal is missing";
    bool clockChanged = false;
    for (int y = 0; y < 40 && !clockChanged; ++y)
        for (int x = 0; x < 320 && !clockChanged; ++x)
            clockChanged = std::abs(int(early[(y * width + x) * 3]) - int(late[(y * width + x) * 3])) > 40;
    EXPECT_TRUE(clockChanged) << "the redrawing clock shows the same picture at 1 s and 3 s";
    // The heads-up panel's place, centred above the bottom of the output: only the background there.
    for (int y = height - 140; y < height - 20; y += 8)
        for (int x = width / 2 - 200; x < width / 2 + 200; x += 8)
            ASSERT_TRUE(isBackground(pixel(late, width, x, y)))
                << "the heads-up panel is in the take at " << x << "," << y;
}

} // namespace
