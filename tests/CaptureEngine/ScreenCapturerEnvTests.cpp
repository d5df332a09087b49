#include "CaptureEngine/Coordinator/ScreenCapturer.h"
#include "CaptureEngine/Screen/ScreenStream.h"
#include "Platform/foundation/HostClock.h"
#include "Platform/x11/X11Displays.h"
#include "tests/support/BlockOn.h"
#include "tests/support/FfmpegTool.h"
#include "tests/support/PrivateXDisplay.h"
#include "tests/support/PulseTestSource.h"
#include "tests/support/TakeMovieChecks.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestWindows.h"

#include <gtest/gtest.h>

#include <QCoroTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <thread>

using namespace CaptureEngine;

namespace {

// How long a take recorded: it started while `start()` ran and stopped while `stopAndFinalize()` ran.
struct TakeLength {
    double shortest = 0; // seconds
    double longest = 0;
};

double secondsBetween(Platform::MediaTime from, Platform::MediaTime to) { return (to - from).seconds(); }

// Records a take on the current $DISPLAY; `during` runs on another thread while it records.
// `live` sees the capturer while it records; `length` tells how long the take recorded.
ScreenCapturing::StopResult record(CaptureOptions options, std::chrono::milliseconds length,
                                   std::function<void()> during = {}, ScreenCapturer** live = nullptr,
                                   TakeLength* recorded = nullptr) {
    std::unique_ptr<ScreenCapturing> capturer = TestSupport::blockOn(ScreenCapturer::make(options, {}));
    const Platform::MediaTime startCalled = Platform::HostClock::now();
    TestSupport::blockOn(capturer->start());
    const Platform::MediaTime started = Platform::HostClock::now();
    if (live) *live = dynamic_cast<ScreenCapturer*>(capturer.get());
    std::thread activity([&] {
        const auto end = std::chrono::steady_clock::now() + length;
        while (std::chrono::steady_clock::now() < end) {
            if (during) during();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    TestSupport::blockOn(
        [](std::chrono::milliseconds wait) -> QCoro::Task<void> { co_await QCoro::sleepFor(wait); }(length));
    activity.join();
    if (live) *live = nullptr;
    const Platform::MediaTime stopCalled = Platform::HostClock::now();
    ScreenCapturing::StopResult result = TestSupport::blockOn(capturer->stopAndFinalize());
    if (recorded)
        *recorded = {secondsBetween(started, stopCalled), secondsBetween(startCalled, Platform::HostClock::now())};
    return result;
}

int videoPackets(const std::filesystem::path& movie) {
    int count = 0;
    for (const auto& packet : TestSupport::probePackets(TestSupport::arg(movie)))
        if (packet.stream == 0) ++count;
    return count;
}

CaptureOptions optionsWithoutTelemetry(const std::filesystem::path& output) {
    CaptureOptions options;
    options.outputURL = output;
    options.telemetry = false;
    return options;
}

// The colour of each frame's centre as 0xRRGGBB (a uniform screen, so every pixel tells the same).
std::vector<uint32_t> frameColours(const std::filesystem::path& movie) {
    std::string bytes;
    const std::string error =
        TestSupport::runTool("ffmpeg",
                             {"-nostdin", "-v", "error", "-i", TestSupport::arg(movie), "-fps_mode", "passthrough",
                              "-vf", "scale=2:2", "-f", "rawvideo", "-pix_fmt", "rgb24", "pipe:1"},
                             &bytes);
    EXPECT_EQ(error, "");
    std::vector<uint32_t> colours;
    for (size_t at = 0; at + 12 <= bytes.size(); at += 12) {
        const auto* p = reinterpret_cast<const uint8_t*>(bytes.data() + at);
        colours.push_back(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
    }
    return colours;
}

// Near enough after the encoder's colour conversion.
bool looksLike(uint32_t colour, uint32_t expected) {
    for (int shift : {0, 8, 16})
        if (std::abs(int(colour >> shift & 0xff) - int(expected >> shift & 0xff)) > 24) return false;
    return true;
}

} // namespace

// The screen changes while the take is paused and stays still after the resume: the movie must show the change
// from the resume on, not the picture from before the pause.
TEST(ScreenCapturerEnv, TheFirstFrameAfterAResumeShowsTheScreenAsItIsNow) {
    TestSupport::PrivateXDisplay display;
    setenv("DISPLAY", display.name().c_str(), 1);
    TestSupport::TestWindows windows(display.name());
    const uint32_t window = windows.create(0, 0, 1920, 1080, 0xff0000);
    TestSupport::TempDir folder;
    std::unique_ptr<ScreenCapturing> capturer =
        TestSupport::blockOn(ScreenCapturer::make(optionsWithoutTelemetry(folder / "take.mp4"), {}));
    TestSupport::blockOn(capturer->start());
    auto wait = [](std::chrono::milliseconds length) {
        TestSupport::blockOn(
            [](std::chrono::milliseconds w) -> QCoro::Task<void> { co_await QCoro::sleepFor(w); }(length));
    };
    wait(std::chrono::milliseconds(1500));
    capturer->pauseClock()->pause(Platform::HostClock::now());
    windows.fill(window, 0x0000ff);
    wait(std::chrono::milliseconds(1200));
    capturer->pauseClock()->resume(Platform::HostClock::now());
    wait(std::chrono::milliseconds(800));
    ScreenCapturing::StopResult take = TestSupport::blockOn(capturer->stopAndFinalize());
    EXPECT_FALSE(take.error);

    const std::vector<uint32_t> colours = frameColours(folder / "take.mp4");
    ASSERT_GE(colours.size(), 2u); // a still screen gives the first frame and the one the resume forces
    EXPECT_TRUE(looksLike(colours.front(), 0xff0000)) << std::hex << colours.front();
    EXPECT_TRUE(looksLike(colours.back(), 0x0000ff)) << std::hex << colours.back();
    // Red, then blue from the first frame after the resume on: never red again once blue has shown.
    auto firstBlue = std::find_if(colours.begin(), colours.end(), [](uint32_t c) { return looksLike(c, 0x0000ff); });
    EXPECT_TRUE(std::all_of(firstBlue, colours.end(), [](uint32_t c) { return looksLike(c, 0x0000ff); }));
}

// A window that closes between set-up and start: the start fails, and abandoning the take leaves the folder as
// it was, so the same name records at once.
TEST(ScreenCapturerEnv, AnAbandonedStartLeavesNothingAndTheNameCanBeUsedAgain) {
    TestSupport::PrivateXDisplay display;
    setenv("DISPLAY", display.name().c_str(), 1);
    TestSupport::TestWindows windows(display.name());
    const uint32_t window = windows.create(10, 10, 300, 200, 0x336699);
    TestSupport::TempDir folder;
    std::filesystem::path earlier = folder / "earlier.txt";
    std::ofstream(earlier) << "kept";
    CaptureOptions options = optionsWithoutTelemetry(folder / "take.mp4");
    options.telemetry = true;
    options.windowID = window;
    std::unique_ptr<ScreenCapturing> capturer = TestSupport::blockOn(ScreenCapturer::make(options, {}));
    EXPECT_TRUE(std::filesystem::exists(folder / "take.recording"));
    windows.destroy(window);
    EXPECT_THROW(TestSupport::blockOn(capturer->start()), Platform::ScreenStreamError);
    TestSupport::blockOn(capturer->abandon());
    capturer.reset();
    std::vector<std::filesystem::path> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) left.push_back(entry.path());
    EXPECT_EQ(left, std::vector{earlier});

    options.windowID.reset();
    ScreenCapturing::StopResult take = record(options, std::chrono::milliseconds(300));
    EXPECT_FALSE(take.error);
    EXPECT_GE(videoPackets(folder / "take.mp4"), 1);
}

TEST(ScreenCapturerEnv, AnUnknownDisplayListsTheAvailableOnes) {
    TestSupport::TempDir folder;
    CaptureOptions options = optionsWithoutTelemetry(folder / "take.mp4");
    options.displayID = 5;
    try {
        TestSupport::blockOn(ScreenCapturer::make(options, {}));
        FAIL() << "made a capturer for display 5";
    } catch (const CaptureError& error) {
        EXPECT_EQ(error.kind(), CaptureError::Kind::displayNotFound);
        EXPECT_EQ(std::string(error.what()).rfind("display 5 not found; available: [", 0), 0u) << error.what();
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "take.mp4"));
}

// Takes of a still, a changing and a mixed screen, with the microphone and the system audio, each on a display of
// its own so nothing else changes its screen. Every change waits until the stream delivered it, so a busy machine
// that merges ticks changes nothing here. Whatever the screen did, each frame stands on the take's 30 fps ticks,
// tools read the movie as 30 fps and decode it without a complaint, and the movie lasts as long as the take.
TEST(ScreenCapturerEnv, DisplayTakesFollowTheScreen) {
    TestSupport::PulseTestSource microphone;
    enum class Screen { still, changing, mixed };
    for (const Screen screen : {Screen::still, Screen::changing, Screen::mixed}) {
        const std::string name = screen == Screen::still ? "still" : screen == Screen::changing ? "changing" : "mixed";
        SCOPED_TRACE(name);
        TestSupport::PrivateXDisplay display;
        setenv("DISPLAY", display.name().c_str(), 1);
        TestSupport::TestWindows windows(display.name());
        const uint32_t window = windows.create(0, 0, 400, 300, 0x336699);
        TestSupport::TempDir folder;
        const std::filesystem::path movie = folder / (name + ".mp4");
        CaptureOptions options = optionsWithoutTelemetry(movie);
        options.telemetry = screen == Screen::still;
        options.mic = true;
        options.micDeviceID = microphone.id();
        options.systemAudio = true;

        int colour = 0;
        ScreenCapturer* capturer = nullptr;
        auto delivered = [&] { return capturer->frameCounts().written + capturer->frameCounts().droppedByWriter; };
        auto changeAndWait = [&] {
            const int64_t before = delivered();
            windows.fill(window, uint32_t(++colour * 40503) & 0xffffff);
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (delivered() == before && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        };
        // Mixed: changes, a still stretch that the writer's own repeats fill, then changes again.
        int64_t stillSince = -1;
        auto script = [&] {
            if (!capturer || screen == Screen::still || colour >= 20) return;
            if (screen == Screen::changing || colour < 8) return changeAndWait();
            if (stillSince < 0) stillSince = capturer->frameCounts().written;
            if (capturer->frameCounts().written >= stillSince + 2) changeAndWait();
        };
        TakeLength length;
        ScreenCapturing::StopResult take = record(options, std::chrono::milliseconds(3000), script, &capturer, &length);
        EXPECT_FALSE(take.error);
        const FrameCounts& counts = take.artifacts.frames;
        EXPECT_EQ(videoPackets(movie), counts.written);
        EXPECT_GE(counts.written + counts.droppedByWriter, 1 + colour);
        TestSupport::expectFramesOnTheTakesTicks(movie, 30);
        const double tick = 1.0 / 30;
        EXPECT_GE(TestSupport::videoSeconds(movie), length.shortest - tick);
        EXPECT_LE(TestSupport::videoSeconds(movie), length.longest + tick);
        EXPECT_FALSE(std::filesystem::exists(folder / (name + ".recording")));
        if (screen != Screen::still) continue;
        // A still screen: the first frame, then repeats only (about one heartbeat a second, two at each fragment
        // cut, the tail frame), never a frame per tick.
        EXPECT_TRUE(take.artifacts.warnings.empty()) << take.artifacts.warnings.front();
        EXPECT_EQ(take.artifacts.cursorTelemetry, folder / "still.cursor.json");
        EXPECT_GE(counts.written, 3);
        EXPECT_LE(counts.written, 12);
        EXPECT_GT(counts.unchangedTicks, 0); // the ticks that found nothing new are told apart
    }
}

// Areas anywhere on or off the 1920 × 1080 display (global bottom-left points): each records frames of its even
// size, black where it runs past the display's edge, or is refused before anything is written.
TEST(ScreenCapturerEnv, AreaTakesRecordTheAreaOrAreRefused) {
    TestSupport::PrivateXDisplay display;
    setenv("DISPLAY", display.name().c_str(), 1);
    TestSupport::TestWindows windows(display.name());
    windows.create(0, 0, 1920, 1080, 0x336699);
    TestSupport::TempDir folder;
    const struct {
        const char* name;
        CaptureArea area;
        CaptureResolution resolution;
        int width; // 0: refused
        int height;
    } cases[] = {
        {"inside", {100, 100, 641, 359}, CaptureResolution::native, 640, 358},
        {"whole display at 1080p", {0, 0, 1920, 1080}, CaptureResolution::p1080, 1920, 1080},
        {"tall", {0, 0, 1000, 1080}, CaptureResolution::p1080, 1000, 1080},
        {"negative origin", {-100, -50, 400, 300}, CaptureResolution::native, 400, 300},
        {"partly outside", {1800, 900, 400, 300}, CaptureResolution::native, 400, 300},
        {"larger than the display", {-10, -10, 2000, 1200}, CaptureResolution::native, 2000, 1200},
        {"wholly outside", {3000, 0, 200, 200}, CaptureResolution::native, 0, 0},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto movie = folder / ("area" + std::to_string(index++) + ".mp4");
        CaptureOptions options = optionsWithoutTelemetry(movie);
        options.area = c.area;
        options.resolution = c.resolution;
        if (c.width == 0) {
            try {
                TestSupport::blockOn(ScreenCapturer::make(options, {}));
                ADD_FAILURE() << "made a capturer for an area off the display";
            } catch (const CaptureError& error) {
                EXPECT_EQ(error.kind(), CaptureError::Kind::areaOutsideDisplay);
                EXPECT_EQ(std::string(error.what()),
                          "area capture requested but the area lies wholly outside display " +
                              std::to_string(Platform::X11Displays::current().displays.front().id) +
                              " \u2014 there is nothing of it to record");
            }
            EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
            continue;
        }
        ScreenCapturing::StopResult take = record(options, std::chrono::milliseconds(500));
        EXPECT_FALSE(take.error);
        EXPECT_GE(videoPackets(movie), 2);
        EXPECT_EQ(take.artifacts.frames.written, videoPackets(movie));
        std::string output;
        TestSupport::runTool("ffprobe",
                             {"-v", "error", "-select_streams", "v:0", "-show_entries", "stream=width,height", "-of",
                              "csv=p=0", TestSupport::arg(movie)},
                             &output);
        EXPECT_EQ(output, std::to_string(c.width) + "," + std::to_string(c.height) + "\n");
        std::filesystem::remove(movie);
    }
}

namespace {

// The frames of a movie as YUV 4:2:0 pictures, in order.
std::vector<std::string> decodedPictures(const std::filesystem::path& movie, int width, int height) {
    std::string bytes;
    EXPECT_EQ(TestSupport::runTool("ffmpeg",
                                   {"-nostdin", "-v", "error", "-i", TestSupport::arg(movie), "-fps_mode",
                                    "passthrough", "-f", "rawvideo", "-pix_fmt", "yuv420p", "pipe:1"},
                                   &bytes),
              "");
    const std::size_t size = std::size_t(width) * height * 3 / 2;
    std::vector<std::string> pictures;
    for (std::size_t at = 0; at + size <= bytes.size(); at += size) pictures.push_back(bytes.substr(at, size));
    return pictures;
}

double psnr(const std::string& a, const std::string& b) {
    double squares = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const double d = double(uint8_t(a[i])) - double(uint8_t(b[i]));
        squares += d * d;
    }
    if (squares == 0) return 99;
    return 10 * std::log10(255.0 * 255.0 * double(a.size()) / squares);
}

// The script both takes follow: a 32 × 32 square stepping over a still desktop, and a caret blinking between
// the steps. Picture k shows the square at its k-th place and the caret lit on even k.
struct MovingSquare {
    static constexpr int steps = 16;
    static int x(int k) { return 40 + (k + 1) / 2 * 33; }
    static int y(int k) { return 30 + (k + 1) / 2 * 17; }
    static bool caretLit(int k) { return k % 2 == 0; }

    // Which picture of the script a decoded frame (640 × 360) shows; -1 for none.
    static int pictureOf(const std::string& yuv) {
        auto luma = [&](int px, int py) { return int(uint8_t(yuv[std::size_t(py) * 640 + px])); };
        for (int k = 0; k <= steps; ++k) {
            const bool square = luma(x(k) + 16, y(k) + 16) > 150;
            const bool caret = luma(501, 210) > 150;
            const bool elsewhere = k > 1 && luma(x(k - 2) + 16, y(k - 2) + 16) > 150 && x(k - 2) != x(k);
            if (square && caret == caretLit(k) && !elsewhere) return k;
        }
        return -1;
    }
};

// A take of the 640 × 360 top-left area while the script runs; each step waits until the stream delivered it.
void recordScript(const std::string& display, bool copyWholeFrames, const std::filesystem::path& movie) {
    TestSupport::TestWindows windows(display);
    windows.create(0, 0, 1920, 1080, 0x203040);
    windows.create(200, 150, 300, 150, 0x6080a0);
    const uint32_t square = windows.create(MovingSquare::x(0), MovingSquare::y(0), 32, 32, 0xffe000);
    const uint32_t caret = windows.create(500, 200, 2, 20, 0xffffff);

    Platform::X11ScreenStream::Configuration configuration;
    configuration.displayName = display;
    configuration.sourceRect = {0, 0, 640, 360};
    configuration.copyWholeFrames = copyWholeFrames;
    std::atomic<int> delivered = 0;
    std::atomic<ScreenCapturer*> target = nullptr;
    auto stream = std::make_shared<ScreenStream>(
        configuration, std::make_shared<Platform::SerialQueue>("test.stream"),
        [&](Platform::ScreenSample sample) {
            const bool complete = sample.status == Platform::ScreenSample::Status::complete;
            if (ScreenCapturer* capturer = target) capturer->didOutputScreenSample(std::move(sample));
            if (complete) ++delivered;
        },
        [](std::exception_ptr) {}, std::nullopt);
    ScreenCapturer capturer(stream, movie, 640, 360, false, false, std::nullopt, std::nullopt, nullptr, {});
    target = &capturer;
    TestSupport::blockOn(capturer.start());
    auto waitForFrame = [&](int before) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (delivered <= before && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    waitForFrame(0);
    for (int k = 1; k <= MovingSquare::steps; ++k) {
        const int before = delivered;
        // A frame read between the move and the caret's change would show a picture of no step, and the step's own
        // picture might then never be read: the stream sees both changes or neither.
        windows.together([&] {
            if (k % 2) {
                windows.move(square, MovingSquare::x(k), MovingSquare::y(k));
                windows.fill(caret, 0x000000);
            } else {
                windows.fill(caret, 0xffffff);
            }
        });
        waitForFrame(before);
    }
    ScreenCapturing::StopResult take = TestSupport::blockOn(capturer.stopAndFinalize());
    target = nullptr;
    EXPECT_FALSE(take.error);
}

} // namespace

// What a take records does not depend on how little the stream copies: every picture of a square moving in steps
// and a blinking caret comes out of the movie as it does from a take that copies the whole area every time.
TEST(ScreenCapturerEnv, TakesOfSmallChangesRecordWhatWholeCopiesRecord) {
    TestSupport::TempDir folder;
    for (bool whole : {false, true}) {
        TestSupport::PrivateXDisplay display;
        recordScript(display.name(), whole, folder / (whole ? "whole.mp4" : "changes.mp4"));
    }
    std::map<int, std::string> changes, whole;
    for (const auto& [movie, pictures] : {std::pair{"changes.mp4", &changes}, std::pair{"whole.mp4", &whole}}) {
        for (std::string& picture : decodedPictures(folder / movie, 640, 360)) {
            const int k = MovingSquare::pictureOf(picture);
            if (k >= 0 && !pictures->count(k)) pictures->emplace(k, std::move(picture));
        }
    }
    for (int k = 0; k <= MovingSquare::steps; ++k) {
        SCOPED_TRACE("picture " + std::to_string(k));
        ASSERT_TRUE(changes.count(k));
        ASSERT_TRUE(whole.count(k));
        EXPECT_GE(psnr(changes[k], whole[k]), 45.0);
    }
}
