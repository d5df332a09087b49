#include "CaptureEngine/ScreenCapturer.h"
#include "Platform/Async.h"
#include "tests/support/FfmpegTool.h"
#include "tests/support/PrivateXDisplay.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestWindows.h"

#include <gtest/gtest.h>

#include <QCoroTimer>

#include <chrono>
#include <cstdlib>
#include <thread>

using namespace CaptureEngine;

namespace {

// Records a take on the current $DISPLAY; `during` runs on another thread while it records.
// `live` sees the capturer while it records.
ScreenCapturing::StopResult record(CaptureOptions options, std::chrono::milliseconds length,
                                   std::function<void()> during = {}, ScreenCapturer** live = nullptr) {
    std::unique_ptr<ScreenCapturing> capturer = Platform::blockOn(ScreenCapturer::make(options, {}));
    Platform::blockOn(capturer->start());
    if (live) *live = dynamic_cast<ScreenCapturer*>(capturer.get());
    std::thread activity([&] {
        const auto end = std::chrono::steady_clock::now() + length;
        while (std::chrono::steady_clock::now() < end) {
            if (during) during();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    Platform::blockOn(
        [](std::chrono::milliseconds wait) -> QCoro::Task<void> { co_await QCoro::sleepFor(wait); }(length));
    activity.join();
    if (live) *live = nullptr;
    return Platform::blockOn(capturer->stopAndFinalize());
}

int videoPackets(const std::filesystem::path& movie) {
    int count = 0;
    for (const auto& packet : TestSupport::probePackets(TestSupport::arg(movie)))
        if (packet.stream == 0) ++count;
    return count;
}

CaptureOptions optionsFor(const std::filesystem::path& output) {
    CaptureOptions options;
    options.outputURL = output;
    options.telemetry = false;
    return options;
}

} // namespace

TEST(ScreenCapturerEnv, AnUnknownDisplayListsTheAvailableOnes) {
    TestSupport::TempDir folder;
    CaptureOptions options = optionsFor(folder / "take.mp4");
    options.displayID = 5;
    try {
        Platform::blockOn(ScreenCapturer::make(options, {}));
        FAIL() << "made a capturer for display 5";
    } catch (const CaptureError& error) {
        EXPECT_EQ(error.kind(), CaptureError::Kind::displayNotFound);
        EXPECT_EQ(std::string(error.what()).rfind("display 5 not found; available: [", 0), 0u) << error.what();
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "take.mp4"));
}

// Each take runs on a display of its own, so nothing else changes its screen.
TEST(ScreenCapturerEnv, DisplayTakesFollowTheScreen) {
    TestSupport::PrivateXDisplay display;
    setenv("DISPLAY", display.name().c_str(), 1);
    TestSupport::TestWindows windows(display.name());
    const uint32_t window = windows.create(0, 0, 400, 300, 0x336699);
    TestSupport::TempDir folder;

    // A still screen: the first frame, then about one heartbeat a second and the tail frame.
    CaptureOptions still = optionsFor(folder / "still.mp4");
    still.telemetry = true;
    ScreenCapturing::StopResult stillTake = record(still, std::chrono::milliseconds(3000));
    EXPECT_FALSE(stillTake.error);
    EXPECT_TRUE(stillTake.artifacts.warnings.empty());
    EXPECT_EQ(stillTake.artifacts.cursorTelemetry, folder / "still.cursor.json");
    const int stillFrames = videoPackets(folder / "still.mp4");
    EXPECT_GE(stillFrames, 3);
    EXPECT_LE(stillFrames, 6);
    EXPECT_FALSE(std::filesystem::exists(folder / "still.recording"));

    // A changing screen: each change waits until the stream delivered it, so a busy machine that merges ticks
    // changes nothing here. Every frame the capturer wrote is in the movie, and every lost one is counted.
    int colour = 0;
    ScreenCapturer* capturer = nullptr;
    auto changeAndWait = [&] {
        if (!capturer || colour >= 20) return;
        const int64_t before = capturer->frameCounts().written + capturer->frameCounts().droppedByWriter;
        windows.fill(window, uint32_t(++colour * 40503) & 0xffffff);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (capturer->frameCounts().written + capturer->frameCounts().droppedByWriter == before &&
               std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    ScreenCapturing::StopResult changing =
        record(optionsFor(folder / "changing.mp4"), std::chrono::milliseconds(2000), changeAndWait, &capturer);
    EXPECT_FALSE(changing.error);
    const FrameCounts& counts = changing.artifacts.frames;
    EXPECT_EQ(videoPackets(folder / "changing.mp4"), counts.written);
    EXPECT_GE(counts.written + counts.droppedByWriter, 1 + colour);
}

TEST(ScreenCapturerEnv, AreaTakesHaveTheAreasEvenSize) {
    TestSupport::PrivateXDisplay display;
    setenv("DISPLAY", display.name().c_str(), 1);
    TestSupport::TempDir folder;
    const struct {
        CaptureArea area;
        CaptureResolution resolution;
        int width;
        int height;
    } cases[] = {
        {{100, 100, 641, 359}, CaptureResolution::native, 640, 358},
        {{0, 0, 1920, 1080}, CaptureResolution::p1080, 1920, 1080},
        {{0, 0, 1000, 1080}, CaptureResolution::p1080, 1000, 1080},
    };
    int index = 0;
    for (const auto& c : cases) {
        const auto movie = folder / ("area" + std::to_string(index++) + ".mp4");
        CaptureOptions options = optionsFor(movie);
        options.area = c.area;
        options.resolution = c.resolution;
        ScreenCapturing::StopResult take = record(options, std::chrono::milliseconds(500));
        EXPECT_FALSE(take.error);
        std::string output;
        TestSupport::runTool("ffprobe",
                             {"-v", "error", "-select_streams", "v:0", "-show_entries", "stream=width,height", "-of",
                              "csv=p=0", TestSupport::arg(movie)},
                             &output);
        EXPECT_EQ(output, std::to_string(c.width) + "," + std::to_string(c.height) + "\n");
    }
}
