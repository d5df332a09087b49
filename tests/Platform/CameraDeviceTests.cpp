#include "Platform/camera/Camera.h"
#include "Platform/camera/V4L2Device.h"
#include "Platform/foundation/HostClock.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>

using namespace Platform;

TEST(CameraDevices, NodesThatCannotCaptureAreNotListed) {
    TestSupport::TempDir dev;
    for (const char* name : {"video0", "video12", "videoX", "media0"}) std::ofstream(dev / name) << "not a device";
    std::filesystem::create_directories(dev / "v4l" / "by-id");
    std::filesystem::create_symlink(dev / "video0", dev / "v4l" / "by-id" / "usb-Some_Camera-video-index0");
    EXPECT_TRUE(listCameraDevices(dev.path()).empty());
    EXPECT_TRUE(listCameraDevices(dev / "missing").empty());
}

TEST(CameraDevices, AccessIsDeniedOnlyWhenEveryVideoNodeRefusesUs) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
    TestSupport::TempDir dev;
    EXPECT_TRUE(cameraAccessAllowed(dev.path())); // no camera at all is not a refusal
    std::ofstream(dev / "video0") << "x";
    std::filesystem::permissions(dev / "video0", std::filesystem::perms::none);
    EXPECT_FALSE(cameraAccessAllowed(dev.path()));
    std::ofstream(dev / "video1") << "x";
    EXPECT_TRUE(cameraAccessAllowed(dev.path()));
}

// Runs only on a machine with a camera; the build and test machines have none.
TEST(CameraDevices, ARealCameraDeliversBgraFramesOnTheHostClock) {
    std::vector<CameraDeviceInfo> devices = listCameraDevices();
    if (devices.empty()) GTEST_SKIP() << "no camera on this machine";
    std::unique_ptr<Camera> camera = Camera::open(devices.front());
    camera->setOutputSize(CameraFrameSize{320, 180});
    std::mutex lock;
    std::condition_variable arrived;
    std::vector<CameraFrame> frames;
    MediaTime startedAt = HostClock::now();
    camera->start(
        [&](const CameraFrame& frame) {
            std::lock_guard guard(lock);
            frames.push_back(frame);
            arrived.notify_one();
        },
        [](const CameraError& error) { ADD_FAILURE() << error.what(); });
    {
        std::unique_lock wait(lock);
        ASSERT_TRUE(arrived.wait_for(wait, std::chrono::seconds(10), [&] { return frames.size() >= 3; }));
    }
    camera->stop();
    std::lock_guard guard(lock);
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].image.width, 320);
        EXPECT_EQ(frames[i].image.height, 180);
        EXPECT_GE(frames[i].hostTime, startedAt - MediaTime(1, 1));
        EXPECT_LE(frames[i].hostTime, HostClock::now());
        if (i > 0) {
            EXPECT_GT(frames[i].hostTime, frames[i - 1].hostTime);
        }
    }
}
