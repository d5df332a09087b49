#include "CaptureEngine/Coordinator/ScreenCapturer.h"
#include "Platform/x11/X11ScreenStream.h"
#include "Platform/x11/X11Windows.h"
#include "tests/support/BlockOn.h"
#include "tests/support/FfmpegTool.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestWindows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>

using namespace CaptureEngine;

// Window takes on the test display, which a window manager (openbox) manages: the recorded window has a frame
// with decorations, and is moved, resized, minimised and closed the way a user does it.

namespace {

constexpr uint32_t red = 0xd02020, blue = 0x2040d0, green = 0x20b040, yellow = 0xe0d020;

// Generous: the window manager and the X server may be slow on a busy machine.
constexpr int windowDeadlineMs = 10'000;

// The manager has framed the window and lists it.
bool managed(uint32_t window) {
    return TestSupport::pumpUntil(
        [window] {
            const auto windows = Platform::X11Windows().list();
            return std::any_of(windows.begin(), windows.end(), [window](const Platform::WindowInfo& info) {
                return info.id == window && info.isOnScreen;
            });
        },
        windowDeadlineMs);
}

std::string xdotool(const QStringList& arguments) { return TestSupport::runTool("xdotool", arguments); }

// The colour of the middle of each frame (inside the window, below its title bar) as 0xRRGGBB.
std::vector<uint32_t> middleColours(const std::filesystem::path& movie) {
    std::string bytes;
    EXPECT_EQ(
        TestSupport::runTool("ffmpeg",
                             {"-nostdin", "-v", "error", "-i", TestSupport::arg(movie), "-fps_mode", "passthrough",
                              "-vf", "crop=iw/4:ih/4,scale=1:1", "-f", "rawvideo", "-pix_fmt", "rgb24", "pipe:1"},
                             &bytes),
        "");
    std::vector<uint32_t> colours;
    for (size_t at = 0; at + 3 <= bytes.size(); at += 3) {
        const auto* p = reinterpret_cast<const uint8_t*>(bytes.data() + at);
        colours.push_back(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
    }
    return colours;
}

bool matchesColour(uint32_t colour, uint32_t expected) {
    for (int shift : {0, 8, 16})
        if (std::abs(int(colour >> shift & 0xff) - int(expected >> shift & 0xff)) > 32) return false;
    return true;
}

std::string movieSize(const std::filesystem::path& movie) {
    std::string output;
    TestSupport::runTool("ffprobe",
                         {"-v", "error", "-select_streams", "v:0", "-show_entries", "stream=width,height", "-of",
                          "csv=p=0", TestSupport::arg(movie)},
                         &output);
    return output;
}

// A take of one window; failures the capturer reports are kept.
struct WindowTake {
    std::mutex lock;
    std::vector<std::string> failures;
    std::unique_ptr<ScreenCapturing> capturer;

    WindowTake(uint32_t window, const std::filesystem::path& movie) {
        CaptureOptions options;
        options.outputURL = movie;
        options.windowID = window;
        options.telemetry = false;
        capturer = TestSupport::blockOn(ScreenCapturer::make(options, [this](std::exception_ptr error) {
            std::lock_guard guard(lock);
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                failures.push_back(e.what());
            }
        }));
        TestSupport::blockOn(capturer->start());
    }

    FrameCounts counts() const { return dynamic_cast<ScreenCapturer&>(*capturer).frameCounts(); }
    // Waits until the take has written a frame more than now and has taken what the screen shows now: two ticks
    // found nothing new since, and the second began after this call, so an earlier tick took the change. Timed by
    // the take's own ticks, not the clock, which a busy machine stretches.
    bool nextFrame() {
        const FrameCounts before = counts();
        const bool came = TestSupport::pumpUntil([&] { return counts().written > before.written; }, windowDeadlineMs);
        return TestSupport::pumpUntil([&] { return counts().unchangedTicks >= before.unchangedTicks + 2; },
                                      windowDeadlineMs) &&
               came;
    }
    std::vector<std::string> reported() {
        std::lock_guard guard(lock);
        return failures;
    }
};

} // namespace

// Moved, resized, minimised and restored during the take: the movie follows the window all along at the size it
// started with, shows what the window shows after each step, never anything else, and the take completes.
TEST(WindowTakeEnv, FollowsTheWindowThroughMovesResizesAndMinimising) {
    ASSERT_TRUE(std::getenv("DISPLAY")) << "run under scripts/test-env";
    TestSupport::TestWindows windows(std::getenv("DISPLAY"));
    const uint32_t window = windows.create(200, 150, 480, 320, red);
    ASSERT_TRUE(managed(window));
    TestSupport::TempDir folder;
    const auto movie = folder / "window.mp4";
    WindowTake take(window, movie);
    const auto* capturer = dynamic_cast<ScreenCapturer*>(take.capturer.get());
    const std::string startSize = std::to_string(capturer->width()) + "," + std::to_string(capturer->height()) + "\n";
    ASSERT_TRUE(take.nextFrame());

    // Each step waits until the manager has carried it out: on a busy machine a resize still under way when the
    // window is filled leaves part of it unfilled, and a frame then shows neither colour.
    EXPECT_EQ(xdotool({"windowmove", "--sync", QString::number(window), "700", "400"}), "");
    windows.fill(window, blue);
    ASSERT_TRUE(take.nextFrame());

    EXPECT_EQ(xdotool({"windowsize", "--sync", QString::number(window), "800", "560"}), "");
    windows.fill(window, green);
    ASSERT_TRUE(take.nextFrame());

    EXPECT_EQ(xdotool({"windowminimize", "--sync", QString::number(window)}), "");
    TestSupport::pumpFor(600);
    EXPECT_EQ(xdotool({"windowactivate", "--sync", QString::number(window)}), "");
    // Active is not yet shown: a busy machine draws the manager's restoring for long enough that two ticks of the take
    // find the frame still shrunk and the window's picture kept.
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return windows.showsWhole(window); }, windowDeadlineMs));
    windows.fill(window, yellow);
    ASSERT_TRUE(take.nextFrame());

    ScreenCapturing::StopResult result = TestSupport::blockOn(take.capturer->stopAndFinalize());
    EXPECT_FALSE(result.error);
    EXPECT_EQ(take.reported(), std::vector<std::string>{});
    EXPECT_EQ(movieSize(movie), startSize);

    const std::vector<uint32_t> colours = middleColours(movie);
    ASSERT_FALSE(colours.empty());
    EXPECT_TRUE(matchesColour(colours.front(), red)) << std::hex << colours.front();
    EXPECT_TRUE(matchesColour(colours.back(), yellow)) << std::hex << colours.back();
    std::vector<uint32_t> shown; // each colour once, in the order it first came
    for (uint32_t colour : colours) {
        std::optional<uint32_t> match;
        for (uint32_t expected : {red, blue, green, yellow})
            if (matchesColour(colour, expected)) match = expected;
        // While the manager resizes, the frame may grow a moment before the client does: the screen shows both.
        const bool resizing = !shown.empty() && shown.back() == blue;
        ASSERT_TRUE(match || resizing) << "a frame shows " << std::hex << colour;
        if (match && (shown.empty() || shown.back() != *match)) shown.push_back(*match);
    }
    EXPECT_EQ(shown, (std::vector<uint32_t>{red, blue, green, yellow}));
}

// Closing the window ends the take as a failure that says so; what was recorded until then stays in the movie.
TEST(WindowTakeEnv, ClosingTheWindowEndsTheTakeAsAFailureAndKeepsWhatWasRecorded) {
    ASSERT_TRUE(std::getenv("DISPLAY")) << "run under scripts/test-env";
    TestSupport::TestWindows windows(std::getenv("DISPLAY"));
    const uint32_t window = windows.create(300, 200, 400, 300, blue);
    ASSERT_TRUE(managed(window));
    TestSupport::TempDir folder;
    const auto movie = folder / "closed.mp4";
    WindowTake take(window, movie);
    ASSERT_TRUE(take.nextFrame());

    windows.destroy(window);
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return !take.reported().empty(); }, windowDeadlineMs));
    ScreenCapturing::StopResult result = TestSupport::blockOn(take.capturer->stopAndFinalize());
    EXPECT_FALSE(result.error);
    EXPECT_EQ(take.reported(),
              std::vector<std::string>{"window " + std::to_string(window) + " was closed while it was being recorded"});
    const std::vector<uint32_t> colours = middleColours(movie);
    ASSERT_FALSE(colours.empty());
    for (uint32_t colour : colours) EXPECT_TRUE(matchesColour(colour, blue)) << std::hex << colour;
}
