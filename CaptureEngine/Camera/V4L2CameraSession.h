#pragma once

#include "CaptureEngine/Camera/CameraSessionControlling.h"

#include <memory>
#include <mutex>

namespace Platform {
class Camera;
}

namespace CaptureEngine {

// The camera session over the system's cameras. How it works:
// - The attached camera (the "input") is opened on the first preview or recording configuration and kept
//   open; it is swapped for the preferred camera only while the session is stopped and no recording format
//   has been fixed, or by a recovery.
// - Previews keep the camera's own format. The first recording configuration switches to 1280x720 when the
//   camera offers it (stopping and restarting a running stream, as V4L2 cannot change format while
//   streaming) and fixes that size for good: a camera attached later by a recovery is scaled to it, so the
//   facecam movie's frames never change size.
// - A camera that stops delivering (unplugged, driver failure) or cannot start is reported through the
//   runtime-error handler; the broker decides whether to `recover()`.
// Every operation but the handler and the frame sinks runs on the broker's queue.
class V4L2CameraSession final : public CameraSessionControlling {
public:
    V4L2CameraSession();
    ~V4L2CameraSession() override;

    void prepareForPreview() override;
    Platform::CameraFrameSize configureForRecording() override;
    void startIfNeeded() override;
    void stop() override;
    void recover() override;
    void setPreferredDeviceID(std::optional<std::string> id) override { preferredDeviceID_ = std::move(id); }
    std::optional<std::string> preferredDeviceID() const override { return preferredDeviceID_; }
    void setOnRuntimeError(std::function<void()> handler) override;
    CameraFrameFanOut& frames() override { return frames_; }

private:
    void ensureInput();
    void attach(const Platform::CameraDeviceInfo& device);
    void startStream();
    void reportRuntimeError();

    CameraFrameFanOut frames_;
    std::mutex handlerLock_;
    std::function<void()> onRuntimeError_; // guarded by handlerLock_; called while it is held
    std::optional<std::string> preferredDeviceID_;
    bool running_ = false;
    std::optional<Platform::CameraFrameSize> recordingSize_; // set by the first recording configuration
    std::unique_ptr<Platform::Camera> camera_;               // last: its stream thread uses the fields above
};

} // namespace CaptureEngine
