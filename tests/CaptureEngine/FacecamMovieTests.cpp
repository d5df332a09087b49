#include "CaptureEngine/Camera/CameraDevices.h"
#include "CaptureEngine/Camera/CameraSessionBroker.h"
#include "CaptureEngine/Camera/FacecamCapture.h"
#include "Platform/foundation/HostClock.h"
#include "tests/support/BlockOn.h"

#include "tests/CaptureEngine/SyntheticCameraSession.h"
#include "tests/support/MediaProbe.h"
#include "tests/support/SyntheticMedia.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

using namespace CaptureEngine;
using Platform::HostClock;
using Platform::MediaTime;

namespace {

// Sleeps until the host clock (CLOCK_MONOTONIC, as the steady clock) reaches `hostTime`; at once when it has.
void sleepUntilHostTime(MediaTime hostTime) {
    std::this_thread::sleep_until(
        std::chrono::steady_clock::time_point(std::chrono::nanoseconds(*hostTime.nanoseconds())));
}

std::vector<double> packetTimes(const TestSupport::ProbeResult& probe) {
    std::vector<double> times;
    for (const auto& packet : probe.packetsOf(0)) times.push_back(std::stod(packet.value("pts_time", "nan")));
    std::sort(times.begin(), times.end());
    return times;
}

} // namespace

// Two seconds of camera frames at 30 per second through the real facecam writer, each stamped with its own time on
// the camera's clock and handed over no earlier than that, as a camera delivers them; the second take pauses for
// half a second in the middle, which the facecam movie must leave out as the screen movie does. Every frame stands
// at its own time with the pause taken out, however late a busy machine hands it over, and the movie lasts until
// the stop, as the host clock read around it says.
TEST(FacecamMovie, ASyntheticTakeWritesAQuickTimeMovieWithOneH264TrackAndNoAudio) {
    constexpr int frameCount = 60;
    struct Case {
        int pauseFrom; // frame index, or -1
        int resumeAt;  // frame index
    };
    for (const Case& c : {Case{-1, -1}, Case{30, 45}}) {
        SCOPED_TRACE(c.pauseFrom);
        TestSupport::TempDir folder;
        auto control = std::make_unique<TestSupport::SyntheticCameraSession>();
        auto* session = control.get();
        CameraSessionBroker broker(std::move(control));
        auto queue = std::make_shared<Platform::SerialQueue>("pallimor.capture.facecam");
        auto pauseClock = std::make_shared<PauseClock>();
        std::mutex failuresLock;
        std::vector<std::exception_ptr> failures;
        std::filesystem::path movie = FacecamCapture::outputPathFor(folder / "Recording 2025-01-31T09-05-00Z.mp4");

        FacecamCapture capture(movie, broker, pauseClock, queue, [&](std::exception_ptr error) {
            std::lock_guard guard(failuresLock);
            failures.push_back(error);
        });
        ASSERT_EQ(capture.width(), 1280);
        ASSERT_EQ(capture.height(), 720);
        capture.start();
        Platform::PixelBuffer picture = TestSupport::solidFrame(1280, 720, 200, 120, 40);
        const MediaTime firstFrame = HostClock::now();
        std::vector<double> expectedTimes;
        const int pausedFrames = c.pauseFrom < 0 ? 0 : c.resumeAt - c.pauseFrom;
        for (int i = 0; i < frameCount; ++i) {
            const MediaTime stamp = firstFrame + MediaTime(i, 30);
            sleepUntilHostTime(stamp);
            if (i == c.pauseFrom) pauseClock->pause(stamp);
            if (i == c.resumeAt) pauseClock->resume(stamp);
            session->produce(stamp, picture);
            if (c.pauseFrom < 0 || i < c.pauseFrom) expectedTimes.push_back(i / 30.0);
            if (c.pauseFrom >= 0 && i >= c.resumeAt) expectedTimes.push_back((i - pausedFrames) / 30.0);
        }
        sleepUntilHostTime(firstFrame + MediaTime(frameCount, 30));
        const double paused = pausedFrames / 30.0;
        const double stoppedAfter = (HostClock::now() - firstFrame).seconds() - paused;
        capture.stop();
        FacecamCapture::TakeResult result = TestSupport::blockOn(capture.finish(firstFrame));
        const double stoppedBy = (HostClock::now() - firstFrame).seconds() - paused;

        EXPECT_TRUE(failures.empty());
        EXPECT_EQ(capture.framesDelivered(), frameCount);
        EXPECT_EQ(result.movie, movie);
        EXPECT_TRUE(result.warnings.empty());
        EXPECT_EQ(result.offsetMs, 0);

        TestSupport::ProbeResult probe = TestSupport::probe(movie);
        ASSERT_TRUE(probe.opened) << probe.errors;
        EXPECT_EQ(probe.format["tags"].value("major_brand", ""), "qt  ");
        ASSERT_EQ(probe.streams.size(), 1u);
        EXPECT_EQ(probe.streams[0].value("codec_type", ""), "video");
        EXPECT_EQ(probe.streams[0].value("codec_name", ""), "h264");
        EXPECT_EQ(probe.streams[0].value("width", 0), 1280);
        EXPECT_EQ(probe.streams[0].value("height", 0), 720);
        // Each frame on its own tick; after them at most the tail's repeat of the last picture, on a later tick.
        std::vector<double> written = packetTimes(probe);
        ASSERT_GE(written.size(), expectedTimes.size());
        EXPECT_LE(written.size(), expectedTimes.size() + 1);
        for (std::size_t i = 0; i < expectedTimes.size(); ++i)
            EXPECT_NEAR(written[i] - written[0], expectedTimes[i], 0.001) << "frame " << i;
        constexpr double tick = 1.0 / 30;
        EXPECT_GE(probe.packetSpanSeconds(0), stoppedAfter - tick);
        EXPECT_LE(probe.packetSpanSeconds(0), stoppedBy + tick);
    }
}

// The build and test machines have no camera: a take with the facecam on must refuse to start, in the words the user
// reads, before it creates the movie.
TEST(FacecamMovie, WithoutAnyCameraTheFacecamRefusesBeforeMakingTheMovie) {
    if (!CameraDevices::list().empty()) GTEST_SKIP() << "this machine has a camera";
    TestSupport::TempDir folder;
    std::filesystem::path movie = folder / "Demo.facecam.mov";
    CameraSessionBroker broker; // over the system's cameras
    auto queue = std::make_shared<Platform::SerialQueue>("pallimor.capture.facecam");
    try {
        FacecamCapture capture(movie, broker, std::make_shared<PauseClock>(), queue, [](std::exception_ptr) {});
        ADD_FAILURE() << "a facecam was set up without any camera";
    } catch (const FacecamError& error) {
        EXPECT_EQ(error.kind(), FacecamError::Kind::noCamera);
        EXPECT_STREQ(error.what(), "no camera device available");
    }
    EXPECT_FALSE(std::filesystem::exists(movie));
}
