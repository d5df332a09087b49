#pragma once

#include "CaptureEngine/Camera/CameraSessionControlling.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace TestSupport {

// A camera session without a camera on which every operation the broker calls on its queue (choosing the camera,
// opening, starting and stopping it, reaching its frame sinks) takes `delay`, as a slow camera's would. It counts
// the changes of preview sinks that have run, tells how many previews are connected and says whether it runs.
class SlowCameraSession final : public CaptureEngine::CameraSessionControlling {
public:
    std::atomic<std::chrono::milliseconds> delay{std::chrono::milliseconds(0)};
    std::atomic<bool> running = false;
    // Counted as the broker reaches the sinks, just before it changes them.
    std::atomic<int> sinkChanges = 0;

    void prepareForPreview() override { lag(); }
    Platform::CameraFrameSize configureForRecording() override {
        lag();
        return {1280, 720};
    }
    void startIfNeeded() override {
        lag();
        running = true;
    }
    void stop() override {
        lag();
        running = false;
    }
    void recover() override { lag(); }
    void setPreferredDeviceID(std::optional<std::string> id) override {
        lag();
        std::lock_guard guard(lock_);
        preferred_ = std::move(id);
    }
    std::optional<std::string> preferredDeviceID() const override {
        std::lock_guard guard(lock_);
        return preferred_;
    }
    void setOnRuntimeError(std::function<void()>) override {}
    // Without the lag, and not counted as a change.
    std::size_t previews() const { return frames_.previewCount(); }
    CaptureEngine::CameraFrameFanOut& frames() override {
        lag();
        ++sinkChanges;
        return frames_;
    }

private:
    void lag() const { std::this_thread::sleep_for(delay.load()); }

    mutable std::mutex lock_;
    std::optional<std::string> preferred_; // guarded by lock_
    CaptureEngine::CameraFrameFanOut frames_;
};

} // namespace TestSupport
