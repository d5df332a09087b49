// How promptly the main thread answers while the recording popover opens and closes with its camera picture, over a
// camera whose every operation (choosing it, opening, starting and stopping it, reaching its frame sinks) takes half
// a second: a 10 ms timer on the main thread records the longest gap between its ticks. The goal is a gap of at most
// 50 ms; the reference is the same timer over the same time with nothing to do. Run it on a quiet machine:
// `build/bench/MainThreadWaitBench`.

#include "CaptureEngine/Camera/CameraSessionBroker.h"
#include "app/Common/PMPalette.h"
#include "app/Popover/PopoverView.h"
#include "app/Recorder/PopoverContent.h"
#include "app/Recorder/RecorderModel.h"

#include "bench/GapMeter.h"
#include "tests/CaptureEngine/SlowCameraSession.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr double goalMs = 50;
constexpr int runs = 3;

// Turns the event loop until `done` holds; false after 30 seconds. A meter's timer wakes the loop.
bool pumpUntil(const std::function<bool()>& done) {
    QTimer wake;
    wake.start(10);
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 30'000) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

App::PermissionsService::Snapshot everythingGranted() {
    App::PermissionsService::Snapshot snapshot;
    snapshot.screen = App::PermissionState::granted;
    snapshot.microphone = App::PermissionState::granted;
    snapshot.camera = App::PermissionState::granted;
    return snapshot;
}

// Opens the popover with the camera on until its live picture is connected, then closes it until the camera has
// stopped and the picture is disconnected.
bool openAndClose(App::RecorderModel& model, TestSupport::SlowCameraSession& camera) {
    const int before = camera.sinkChanges;
    model.popoverDidOpen();
    const bool opened = pumpUntil([&] {
        return camera.running && model.popover().viewState().cameraPreviewActive && camera.sinkChanges == before + 1;
    });
    model.popoverDidClose();
    return opened && pumpUntil([&] { return !camera.running && camera.sinkChanges == before + 2; });
}

int measure(const fs::path& folder) {
    auto control = std::make_unique<TestSupport::SlowCameraSession>();
    TestSupport::SlowCameraSession& camera = *control;
    CaptureEngine::CameraSessionBroker broker(std::move(control));
    App::RecorderModel::Dependencies dependencies;
    dependencies.settings =
        std::make_shared<QSettings>(QString::fromStdString((folder / "settings.ini").string()), QSettings::IniFormat);
    dependencies.projectsDirectory = folder / "projects";
    dependencies.freeBytes = 1'000'000'000'000;
    dependencies.permissionsProbe = [] { return everythingGranted(); };
    dependencies.cameraBroker = &broker;
    dependencies.cameraDevices = App::CameraPreviewMonitor::Devices{
        [] { return true; },
        [] {
            return std::vector<Platform::CameraDeviceInfo>{{"usb-front", "Front Camera", "/dev/video0"}};
        }};
    App::RecorderModel model(std::move(dependencies), nullptr);
    model.popover().setMic(false);
    model.popover().setCamera(true);
    App::PopoverView popover(model.popover().viewState(), App::PopoverContent::actions(model.popover(), {}),
                             App::ColorScheme::light);
    QObject::connect(&model.popover(), &App::PopoverModel::stateChanged, &popover,
                     [&] { popover.setState(model.popover().viewState()); });
    popover.show();
    // Once with a quick camera: fonts, styles and the first paint are not what is measured.
    if (!openAndClose(model, camera)) {
        std::fprintf(stderr, "the popover's camera picture never came and went\n");
        return 1;
    }
    camera.delay = std::chrono::milliseconds(500);
    int failures = 0;
    qint64 longestRunMs = 0;
    for (int run = 0; run < runs; ++run) {
        Bench::GapMeter meter;
        QElapsedTimer clock;
        clock.start();
        if (!openAndClose(model, camera)) {
            std::fprintf(stderr, "run %d: the popover's camera picture never came and went\n", run + 1);
            return 1;
        }
        longestRunMs = std::max(longestRunMs, clock.elapsed());
        const bool within = meter.longestMs() <= goalMs;
        failures += within ? 0 : 1;
        std::printf("run %d: popover opened and closed over the slow camera in %lld ms; longest gap between ticks "
                    "%.1f ms (%s the %.0f ms goal)\n",
                    run + 1, static_cast<long long>(clock.elapsed()), meter.longestMs(), within ? "within" : "over",
                    goalMs);
    }
    Bench::GapMeter idle;
    QElapsedTimer clock;
    clock.start();
    pumpUntil([&] { return clock.elapsed() >= longestRunMs; });
    std::printf("reference, the main thread idle for %lld ms: longest gap between ticks %.1f ms\n",
                static_cast<long long>(longestRunMs), idle.longestMs());
    return failures == 0 ? 0 : 2;
}

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const fs::path folder = fs::temp_directory_path() / ("pallimor-bench-" + std::to_string(getpid()) + "-waits");
    fs::create_directories(folder);
    int status = 0;
    {
        QApplication application(argc, argv);
        status = measure(folder);
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return status;
}
