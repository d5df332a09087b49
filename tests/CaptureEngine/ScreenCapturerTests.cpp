#include "CaptureEngine/Coordinator/ScreenCapturer.h"
#include "CaptureEngine/Movie/PostTakeChecks.h"
#include "CaptureEngine/Movie/RecoveryService.h"
#include "CaptureEngine/Screen/CaptureTarget.h"
#include "Platform/foundation/HostClock.h"
#include "tests/support/BlockOn.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <QCoroTask>

#include <fstream>
#include <mutex>
#include <sstream>

using namespace CaptureEngine;

namespace {

std::string textOf(const std::function<void()>& failing) {
    try {
        failing();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "(no error)";
}

std::string contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// A stream that never delivers anything by itself; the test feeds the capturer's callbacks.
class SubstituteStream : public StreamControlling {
public:
    int starts = 0;
    int stops = 0;
    std::exception_ptr stopError;
    QCoro::Task<void> startCapture() override {
        ++starts;
        co_return;
    }
    QCoro::Task<void> stopCapture() override {
        ++stops;
        if (stopError) std::rethrow_exception(stopError);
        co_return;
    }
};

CursorTelemetryRecorder::PointerSource stillPointer() {
    return [] { return CursorTelemetryRecorder::Snapshot{}; };
}

CaptureOptions optionsFor(const std::filesystem::path& output) {
    CaptureOptions options;
    options.outputURL = output;
    return options;
}

Platform::AudioBuffer silence(Platform::MediaTime at) {
    return Platform::AudioBuffer::ofFloat(std::vector<float>(960), 1, 48000, at);
}

} // namespace

TEST(ScreenCapturerErrors, DescribeTheRefusalExactly) {
    const std::pair<CaptureError, std::string> cases[] = {
        {CaptureError::displayNotFound(5, {1, 2}), "display 5 not found; available: [1, 2]"},
        {CaptureError::displayNotFound(std::nullopt, {}), "display main not found; available: []"},
        {CaptureError::windowNotFound(42),
         "window 42 is no longer on screen — it was closed or hidden between picking it and pressing Record"},
        {CaptureError::outputExists("/tmp/a b/take.mp4"),
         "output file already exists: /tmp/a b/take.mp4 — refusing to overwrite (never lose a recording)"},
        {CaptureError::areaDisplayUnavailable(7),
         "area capture requested but display 7 has no matching NSScreen — cannot map the crop; refusing to capture "
         "the wrong region (rule 11/13)"},
        {CaptureError::permissionDenied("cannot connect to the X display :9"),
         "cannot enumerate displays — Screen Recording permission is likely missing for this process's responsible "
         "app (allow this user on the X display with xhost): cannot connect to the X display :9"},
    };
    for (const auto& [error, text] : cases) EXPECT_EQ(error.what(), text);
}

TEST(ScreenCapturerPostTake, MicrophoneLevelWarnings) {
    const struct {
        int buffers;
        float peak;
        std::optional<std::string> warning;
    } cases[] = {
        {0, 0, "microphone produced no audio — check input device"},
        {3, 0.0032f, std::nullopt},
        {3, 0.5f, std::nullopt},
        {3, 0.0031f, "no microphone signal detected (peak -50.2 dBFS) — mic may be muted"},
        {3, 0, "no microphone signal detected (peak -inf dBFS) — mic may be muted"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PostTakeChecks::microphoneLevelWarning(c.buffers, c.peak), c.warning) << c.peak;
}

TEST(ScreenCapturerTarget, ChoosesTheDisplayWindowOrArea) {
    Platform::DisplayLayout layout;
    layout.displays = {{11, "A", {0, 0, 2880, 1800}, {0, 0, 2880, 1800}, 1, false},
                       {12, "B", {2880, 0, 1920, 1080}, {2880, 720, 1920, 1080}, 1, false}};
    CaptureOptions options = optionsFor("/tmp/t.mp4");
    // No main display: the first one, at its native size or fitted into 1080p.
    CaptureTarget target = CaptureTarget::resolve(options, layout, {}, {});
    EXPECT_EQ(target.display.id, 11u);
    EXPECT_EQ(std::pair(target.width, target.height), std::pair(2880, 1800));
    options.resolution = CaptureResolution::p1080;
    target = CaptureTarget::resolve(options, layout, {}, {});
    EXPECT_EQ(std::pair(target.width, target.height), std::pair(1728, 1080));
    EXPECT_EQ(target.sourceRect, (Platform::PixelRect{0, 0, 2880, 1800}));

    options.displayID = 12;
    options.resolution = CaptureResolution::native;
    options.area = CaptureArea{2880 + 11, 0, 301, 201}; // odd sizes are made even
    target = CaptureTarget::resolve(options, layout, {}, {});
    EXPECT_EQ(std::pair(target.width, target.height), std::pair(300, 200));
    EXPECT_EQ(target.sourceRect.x, 2880 + 11);

    // A window wins over the area; a window that is not listed is refused.
    options.windowID = 77;
    Platform::WindowInfo window;
    window.id = 77;
    window.frame = {10, 20, 641, 481};
    target = CaptureTarget::resolve(options, layout, {window}, {});
    EXPECT_EQ(target.windowID, 77u);
    EXPECT_EQ(std::pair(target.width, target.height), std::pair(640, 480));
    options.windowID = 78;
    EXPECT_EQ(textOf([&] { CaptureTarget::resolve(options, layout, {window}, {}); }),
              "window 78 is no longer on screen — it was closed or hidden between picking it and pressing Record");
    options.windowID.reset();
    options.displayID = 5;
    EXPECT_EQ(textOf([&] { CaptureTarget::resolve(options, layout, {}, {}); }),
              "display 5 not found; available: [11, 12]");
}

TEST(ScreenCapturer, RefusesExistingOutputsAndLeavesThemUntouched) {
    const struct {
        std::string existing;
        bool facecam;
        bool telemetry;
    } cases[] = {{"take.mp4", false, false}, {"take.facecam.mov", true, false}, {"take.cursor.json", false, true}};
    for (const auto& c : cases) {
        TestSupport::TempDir folder;
        const auto existing = folder / c.existing;
        std::ofstream(existing, std::ios::binary) << "earlier recording \x01\x02";
        CaptureOptions options = optionsFor(folder / "take.mp4");
        options.facecam = c.facecam;
        options.telemetry = c.telemetry;
        options.mic = true; // asked after the check: never reached
        EXPECT_EQ(textOf([&] { TestSupport::blockOn(ScreenCapturer::make(options, {})); }),
                  "output file already exists: " + existing.string() +
                      " — refusing to overwrite (never lose a recording)");
        EXPECT_EQ(contents(existing), "earlier recording \x01\x02");
        EXPECT_FALSE(std::filesystem::exists(folder / "take.recording"));
    }
}

TEST(ScreenCapturer, StoppedBeforeAnyFrameWarnsAndKeepsTheOutputName) {
    TestSupport::TempDir folder;
    auto stream = std::make_shared<SubstituteStream>();
    int failures = 0;
    ScreenCapturer capturer(stream, folder / "take.mp4", 320, 240, true, false, std::nullopt, std::nullopt,
                            stillPointer(), [&](std::exception_ptr) { ++failures; });
    EXPECT_TRUE(RecoveryService::isMarkerHeld(folder / "take.recording"));
    TestSupport::blockOn(capturer.start());
    // Idle samples are never appended: the movie still has no first frame.
    capturer.didOutputScreenSample(
        {Platform::ScreenSample::Status::idle, Platform::PixelBuffer::allocate(320, 240), Platform::HostClock::now()});
    capturer.didOutputMicrophoneBuffer(silence(Platform::HostClock::now()));
    ScreenCapturing::StopResult result = TestSupport::blockOn(capturer.stopAndFinalize());

    EXPECT_EQ(stream->starts, 1);
    EXPECT_EQ(stream->stops, 1);
    EXPECT_FALSE(result.error);
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(result.artifacts.screenVideo, folder / "take.mp4");
    EXPECT_EQ(result.artifacts.cursorTelemetry, std::nullopt);
    EXPECT_EQ(result.artifacts.clickDiagnostics, std::nullopt);
    ASSERT_GE(result.artifacts.warnings.size(), 2u);
    EXPECT_EQ(result.artifacts.warnings[0], "no video frames captured — cursor telemetry not written");
    EXPECT_EQ(result.artifacts.warnings[1], "no microphone signal detected (peak -inf dBFS) — mic may be muted");
    EXPECT_FALSE(std::filesystem::exists(folder / "take.cursor.json"));
    EXPECT_FALSE(std::filesystem::exists(folder / "take.recording"));
}

TEST(ScreenCapturer, ReportsOnlyTheFirstFailureAndReturnsTheStreamsStopError) {
    TestSupport::TempDir folder;
    auto stream = std::make_shared<SubstituteStream>();
    stream->stopError = std::make_exception_ptr(std::runtime_error("stream stop failed"));
    std::mutex lock;
    std::vector<std::string> reported;
    ScreenCapturer capturer(stream, folder / "take.mp4", 64, 48, false, false, std::nullopt, std::nullopt, nullptr,
                            [&](std::exception_ptr error) {
                                std::lock_guard guard(lock);
                                reported.push_back(textOf([&] { std::rethrow_exception(error); }));
                            });
    TestSupport::blockOn(capturer.start());
    capturer.didOutputScreenSample({Platform::ScreenSample::Status::complete, Platform::PixelBuffer::allocate(64, 48),
                                    Platform::HostClock::now()});
    capturer.didStopWithError(std::make_exception_ptr(std::runtime_error("display gone")));
    capturer.didStopWithError(std::make_exception_ptr(std::runtime_error("second")));
    ScreenCapturing::StopResult result = TestSupport::blockOn(capturer.stopAndFinalize());
    {
        std::lock_guard guard(lock);
        EXPECT_EQ(reported, std::vector<std::string>{"display gone"});
    }
    EXPECT_EQ(textOf([&] { std::rethrow_exception(result.error); }), "stream stop failed");
    EXPECT_TRUE(result.artifacts.warnings.empty()); // telemetry and microphone were off
}
