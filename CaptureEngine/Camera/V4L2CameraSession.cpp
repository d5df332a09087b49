#include "CaptureEngine/Camera/V4L2CameraSession.h"

#include "CaptureEngine/Camera/CameraDevices.h"
#include "CaptureEngine/Camera/FacecamError.h"
#include "CaptureEngine/Foundation/CaptureLog.h"
#include "Platform/camera/Camera.h"

namespace CaptureEngine {

namespace {
constexpr Platform::CameraFrameSize recordingPreset{1280, 720};
}

V4L2CameraSession::V4L2CameraSession() = default;

V4L2CameraSession::~V4L2CameraSession() { camera_.reset(); }

void V4L2CameraSession::setOnRuntimeError(std::function<void()> handler) {
    std::lock_guard guard(handlerLock_);
    onRuntimeError_ = std::move(handler);
}

void V4L2CameraSession::reportRuntimeError() {
    std::lock_guard guard(handlerLock_);
    if (onRuntimeError_) onRuntimeError_();
}

void V4L2CameraSession::ensureInput() {
    // Swapping cameras under a running stream or a fixed recording format would change what consumers see.
    if (camera_ && (running_ || recordingSize_)) return;
    std::optional<Platform::CameraDeviceInfo> wanted =
        CameraDevices::choose(Platform::listCameraDevices(), preferredDeviceID_);
    if (camera_) {
        if (wanted && wanted->id == camera_->device().id) return;
        camera_.reset();
    }
    if (!wanted) throw FacecamError(FacecamError::Kind::noCamera);
    attach(*wanted);
}

void V4L2CameraSession::attach(const Platform::CameraDeviceInfo& device) {
    std::unique_ptr<Platform::Camera> camera;
    try {
        camera = Platform::Camera::open(device);
    } catch (const Platform::CameraFormatError&) {
        throw FacecamError(FacecamError::Kind::cannotConfigure);
    }
    if (recordingSize_) {
        camera->useCaptureSize(*recordingSize_);
        camera->setOutputSize(recordingSize_);
    }
    camera_ = std::move(camera);
    if (running_) startStream();
}

void V4L2CameraSession::prepareForPreview() { ensureInput(); }

Platform::CameraFrameSize V4L2CameraSession::configureForRecording() {
    ensureInput();
    if (!recordingSize_) {
        try {
            camera_->useCaptureSize(recordingPreset);
        } catch (const Platform::CameraError&) {
            // The format stayed or the stream did not come back: either way the camera's own size is what it
            // delivers, and a stream that failed to restart goes the way of any runtime error.
            if (running_ && !camera_->isStreaming()) reportRuntimeError();
        }
        recordingSize_ = camera_->captureSize();
        camera_->setOutputSize(recordingSize_);
    }
    return *recordingSize_;
}

void V4L2CameraSession::startIfNeeded() {
    if (running_) return;
    running_ = true;
    startStream();
}

void V4L2CameraSession::startStream() {
    if (!camera_ || camera_->isStreaming()) return;
    try {
        camera_->start([this](const Platform::CameraFrame& frame) { frames_.deliver(frame); },
                       [this](const Platform::CameraError&) { reportRuntimeError(); });
    } catch (const Platform::CameraError&) {
        reportRuntimeError();
    }
}

void V4L2CameraSession::stop() {
    running_ = false;
    if (camera_) camera_->stop();
}

void V4L2CameraSession::recover() {
    camera_.reset(); // stops its stream first
    try {
        ensureInput();
    } catch (const std::exception& error) {
        // Nothing to attach now; the session runs without a camera until the consumers go.
        qCWarning(captureLog, "the camera session runs without a camera: %s", error.what());
    }
    running_ = true;
    startStream();
}

} // namespace CaptureEngine
