#include "CaptureEngine/CameraDevices.h"
#include "CaptureEngine/CameraSessionBroker.h"
#include "CaptureEngine/FacecamCapture.h"
#include "Platform/Async.h"
#include "Platform/HostClock.h"

#include "tests/CaptureEngine/SyntheticCameraSession.h"
#include "tests/support/MediaProbe.h"
#include "tests/support/SyntheticMedia.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

using namespace CaptureEngine;
using Platform::HostClock;
using Platform::MediaTime;

// Two seconds of camera frames at 30 per second, in real time, through the real facecam writer; the second take
// pauses for half a second in the middle, which the facecam movie must leave out as the screen movie does.
TEST(FacecamMovie, ASyntheticTakeWritesAQuickTimeMovieWithOneH264TrackAndNoAudio) {
    struct Case {
        int pauseFrom;  // frame index, or -1
        int resumeAt;   // frame index
        double seconds; // expected length of the movie
    };
    for (const Case& c : {Case{-1, -1, 2.0}, Case{30, 45, 1.5}}) {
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
        auto began = std::chrono::steady_clock::now();
        MediaTime firstFrame = HostClock::now();
        for (int i = 0; i < 60; ++i) {
            std::this_thread::sleep_until(began + std::chrono::microseconds(i * 33'333));
            MediaTime now = HostClock::now();
            if (i == c.pauseFrom) pauseClock->pause(now);
            if (i == c.resumeAt) pauseClock->resume(now);
            session->produce(now, picture);
        }
        std::this_thread::sleep_until(began + std::chrono::milliseconds(2000));
        capture.stop();
        FacecamCapture::TakeResult result = Platform::blockOn(capture.finish(firstFrame));

        EXPECT_TRUE(failures.empty());
        EXPECT_GT(capture.framesDelivered(), 0);
        EXPECT_EQ(result.movie, movie);
        EXPECT_TRUE(result.warnings.empty());
        ASSERT_TRUE(result.offsetMs.has_value());
        EXPECT_NEAR(double(*result.offsetMs), 0.0, 50.0);

        TestSupport::ProbeResult probe = TestSupport::probe(movie);
        ASSERT_TRUE(probe.opened) << probe.errors;
        EXPECT_EQ(probe.format["tags"].value("major_brand", ""), "qt  ");
        ASSERT_EQ(probe.streams.size(), 1u);
        EXPECT_EQ(probe.streams[0].value("codec_type", ""), "video");
        EXPECT_EQ(probe.streams[0].value("codec_name", ""), "h264");
        EXPECT_EQ(probe.streams[0].value("width", 0), 1280);
        EXPECT_EQ(probe.streams[0].value("height", 0), 720);
        EXPECT_NEAR(probe.packetSpanSeconds(0), c.seconds, 0.2);
    }
}

// The build and test machines have no camera: a take with the facecam on must refuse to start, in the designed
// words, before it creates the movie.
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
