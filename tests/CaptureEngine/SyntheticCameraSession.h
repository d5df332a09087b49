#pragma once

#include "CaptureEngine/Camera/CameraSessionControlling.h"
#include "CaptureEngine/Camera/FacecamError.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>

namespace TestSupport {

// A camera session without a camera: it counts what the broker asks of it, can be told to fail, and produces
// frames on demand (from any thread) while it runs.
class SyntheticCameraSession final : public CaptureEngine::CameraSessionControlling {
public:
    struct Counts {
        int prepares = 0;
        int configures = 0;
        int starts = 0;
        int stops = 0;
        int recovers = 0;
    };

    void prepareForPreview() override {
        count([](Counts& c) { ++c.prepares; });
        if (prepareDelay_.count() > 0) std::this_thread::sleep_for(prepareDelay_);
        if (prepareError_) throw CaptureEngine::FacecamError(*prepareError_);
    }
    Platform::CameraFrameSize configureForRecording() override {
        count([](Counts& c) { ++c.configures; });
        if (configureError_) throw CaptureEngine::FacecamError(*configureError_);
        return recordingSize_;
    }
    void startIfNeeded() override {
        count([](Counts& c) { ++c.starts; });
        running_ = true;
    }
    void stop() override {
        count([](Counts& c) { ++c.stops; });
        running_ = false;
    }
    void recover() override {
        count([](Counts& c) { ++c.recovers; });
        running_ = true;
    }
    void setPreferredDeviceID(std::optional<std::string> id) override { preferred_ = std::move(id); }
    std::optional<std::string> preferredDeviceID() const override { return preferred_; }
    void setOnRuntimeError(std::function<void()> handler) override {
        std::lock_guard guard(lock_);
        onRuntimeError_ = std::move(handler);
    }
    CaptureEngine::CameraFrameFanOut& frames() override { return frames_; }

    // Test controls.
    void failPrepare(std::optional<CaptureEngine::FacecamError::Kind> kind) { prepareError_ = kind; }
    // A camera that takes this long to open. Set before the broker may call.
    void slowPrepare(std::chrono::milliseconds delay) { prepareDelay_ = delay; }
    void failConfigure(std::optional<CaptureEngine::FacecamError::Kind> kind) { configureError_ = kind; }
    void setRecordingSize(Platform::CameraFrameSize size) { recordingSize_ = size; }
    void raiseRuntimeError() {
        std::lock_guard guard(lock_);
        if (onRuntimeError_) onRuntimeError_();
    }
    // Delivers a frame of the given size stamped `hostTime` when the session runs; false when it does not.
    bool produce(Platform::MediaTime hostTime, Platform::PixelBuffer image = Platform::PixelBuffer::allocate(4, 2)) {
        if (!running_) return false;
        frames_.deliver({std::move(image), hostTime});
        return true;
    }
    bool isRunning() const { return running_; }
    Counts counts() const {
        std::lock_guard guard(lock_);
        return counts_;
    }

private:
    template <typename Change>
    void count(Change change) {
        std::lock_guard guard(lock_);
        change(counts_);
    }

    mutable std::mutex lock_;
    Counts counts_;
    std::function<void()> onRuntimeError_;
    std::atomic<bool> running_ = false;
    std::optional<std::string> preferred_;
    std::optional<CaptureEngine::FacecamError::Kind> prepareError_;
    std::chrono::milliseconds prepareDelay_{0};
    std::optional<CaptureEngine::FacecamError::Kind> configureError_;
    Platform::CameraFrameSize recordingSize_{1280, 720};
    CaptureEngine::CameraFrameFanOut frames_;
};

} // namespace TestSupport
