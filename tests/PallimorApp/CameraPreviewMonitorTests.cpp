#include "CaptureEngine/Camera/CameraSessionBroker.h"
#include "app/System/CameraPreviewMonitor.h"

#include "tests/CaptureEngine/SyntheticCameraSession.h"
#include "tests/support/PumpUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace {

using App::CameraPreviewMonitor;
using TestSupport::pumpUntil;

const Platform::CameraDeviceInfo front{"usb-front", "Front Camera", "/dev/video0"};
const Platform::CameraDeviceInfo desk{"usb-desk", "Desk Camera", "/dev/video2"};

CameraPreviewMonitor::Devices devicesOf(bool allowed, std::vector<Platform::CameraDeviceInfo> list) {
    return {[allowed] { return allowed; }, [list] { return list; }};
}

// A broker over a camera session without a camera, and a monitor over it.
struct PreviewBench {
    explicit PreviewBench(CameraPreviewMonitor::Devices devices) {
        auto control = std::make_unique<TestSupport::SyntheticCameraSession>();
        session = control.get();
        broker = std::make_unique<CaptureEngine::CameraSessionBroker>(std::move(control));
        monitor = std::make_unique<CameraPreviewMonitor>(*broker, std::move(devices), nullptr);
        QObject::connect(monitor.get(), &CameraPreviewMonitor::changed, [this] { ++changes; });
    }
    // Starts and waits until the attachment came back, whatever it brought.
    void startSettled() {
        int before = changes;
        monitor->start();
        ASSERT_TRUE(pumpUntil([&] { return changes > before; }, 30'000));
    }

    TestSupport::SyntheticCameraSession* session;
    std::unique_ptr<CaptureEngine::CameraSessionBroker> broker;
    std::unique_ptr<CameraPreviewMonitor> monitor;
    int changes = 0;
};

// However often the popover asks, the monitor holds at most one preview of the shared camera, gives it back on
// `stop()`, and gives back at once one that arrives after a `stop()` that came while it was being attached.
TEST(CameraPreviewMonitor, HoldsOneTokenAndGivesItBack) {
    PreviewBench bench(devicesOf(true, {front}));
    bench.session->slowPrepare(std::chrono::milliseconds(100));
    bench.monitor->start();
    bench.monitor->start();
    ASSERT_TRUE(pumpUntil([&] { return bench.monitor->isActive(); }, 30'000));
    bench.monitor->start();
    pumpUntil([] { return false; }, 150);
    EXPECT_EQ(bench.session->counts().prepares, 1);
    EXPECT_EQ(bench.changes, 1);
    EXPECT_TRUE(bench.session->isRunning());

    bench.monitor->stop();
    EXPECT_FALSE(bench.monitor->isActive());
    EXPECT_TRUE(TestSupport::eventually([&] { return !bench.session->isRunning(); }));
    bench.monitor->stop(); // harmless when idle
    EXPECT_EQ(bench.changes, 2);

    bench.monitor->start();
    bench.monitor->stop(); // while the camera is still being attached
    ASSERT_TRUE(pumpUntil([&] { return bench.changes == 3; }, 30'000));
    EXPECT_FALSE(bench.monitor->isActive());
    EXPECT_TRUE(TestSupport::eventually([&] { return !bench.session->isRunning(); }));
}

// The camera's name: the preferred one while it is plugged in, else the first listed, else the placeholder.
TEST(CameraPreviewMonitor, NamesThePreferredCameraOrFallsBack) {
    struct Case {
        std::optional<std::string> preferred;
        std::vector<Platform::CameraDeviceInfo> listed;
        std::string name;
    };
    const std::vector<Case> cases = {
        {"usb-desk", {front, desk}, "Desk Camera"},
        {"unplugged", {front, desk}, "Front Camera"},
        {std::nullopt, {front, desk}, "Front Camera"},
        {"usb-desk", {}, "Default Camera"},
    };
    for (const auto& [preferred, listed, name] : cases) {
        PreviewBench bench(devicesOf(true, listed));
        bench.monitor->setPreferredDeviceID(preferred);
        bench.startSettled();
        EXPECT_EQ(bench.monitor->deviceName(), name) << preferred.value_or("none");
        EXPECT_TRUE(bench.monitor->isActive());
        bench.monitor->stop();
    }
}

// A user who may not open the camera nodes gets no preview, the camera is never opened, and nothing is named.
TEST(CameraPreviewMonitor, DeniedAccessShowsNoPreviewAndOpensNothing) {
    PreviewBench bench(devicesOf(false, {front}));
    bench.startSettled();
    EXPECT_FALSE(bench.monitor->isActive());
    EXPECT_EQ(bench.monitor->deviceName(), "Default Camera");
    EXPECT_EQ(bench.session->counts().prepares, 0);
    EXPECT_FALSE(bench.session->isRunning());
}

} // namespace
