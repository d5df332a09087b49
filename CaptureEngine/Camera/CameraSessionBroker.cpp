#include "CaptureEngine/Camera/CameraSessionBroker.h"

#include "CaptureEngine/Camera/V4L2CameraSession.h"
#include "CaptureEngine/Foundation/CaptureLog.h"

#include <exception>
#include <stdexcept>

namespace CaptureEngine {

CameraSessionBroker& CameraSessionBroker::shared() {
    static CameraSessionBroker broker;
    return broker;
}

CameraSessionBroker::CameraSessionBroker() : CameraSessionBroker(std::make_unique<V4L2CameraSession>()) {}

CameraSessionBroker::CameraSessionBroker(std::unique_ptr<CameraSessionControlling> control)
    : control_(std::move(control)) {
    // The session reports from its stream thread; the reaction waits its turn on the broker's queue.
    control_->setOnRuntimeError([this] { queue_.async([this] { handleRuntimeError(); }); });
}

CameraSessionBroker::~CameraSessionBroker() {
    // Once this returns no new report arrives; one already queued finds no consumer and does nothing.
    control_->setOnRuntimeError(nullptr);
    queue_.sync([this] {
        if (edge_.count == 0) return;
        edge_ = RefCountEdge{};
        control_->stop();
    });
}

void CameraSessionBroker::replaceSession(std::unique_ptr<CameraSessionControlling> control) {
    queue_.sync([&] {
        if (edge_.count > 0) throw std::logic_error("the camera session is in use");
        control_->setOnRuntimeError(nullptr);
        control_ = std::move(control);
        recoveryAttempts_ = 0;
        control_->setOnRuntimeError([this] { queue_.async([this] { handleRuntimeError(); }); });
    });
}

void CameraSessionBroker::setPreferredCamera(std::optional<std::string> uniqueID) {
    queue_.sync([&] { control_->setPreferredDeviceID(std::move(uniqueID)); });
}

std::shared_ptr<CameraConsumerToken> CameraSessionBroker::attachPreview() {
    return queue_.sync([&] {
        control_->prepareForPreview();
        if (edge_.add()) control_->startIfNeeded();
        return std::shared_ptr<CameraConsumerToken>(new CameraConsumerToken(CameraConsumerToken::Kind::preview));
    });
}

std::shared_ptr<CameraConsumerToken> CameraSessionBroker::acquireRecorder(CameraFrameSink sink) {
    return queue_.sync([&] {
        control_->frames().setRecorderSink(std::move(sink));
        if (edge_.add()) control_->startIfNeeded();
        return std::shared_ptr<CameraConsumerToken>(new CameraConsumerToken(CameraConsumerToken::Kind::recorder));
    });
}

Platform::CameraFrameSize CameraSessionBroker::recordingFormat() {
    return queue_.sync([&] { return control_->configureForRecording(); });
}

void CameraSessionBroker::connectPreview(std::shared_ptr<CameraPreviewSink> preview) {
    queue_.sync([&] { control_->frames().addPreview(std::move(preview)); });
}

void CameraSessionBroker::disconnectPreview(const std::shared_ptr<CameraPreviewSink>& preview) {
    queue_.sync([&] { control_->frames().removePreview(preview); });
}

void CameraSessionBroker::release(const std::shared_ptr<CameraConsumerToken>& token) {
    if (!token) return;
    queue_.sync([&] { releaseNow(*token); });
}

void CameraSessionBroker::postPreferredCamera(std::optional<std::string> uniqueID) {
    post("choose the camera",
         [this, uniqueID = std::move(uniqueID)]() mutable { control_->setPreferredDeviceID(std::move(uniqueID)); });
}

void CameraSessionBroker::postConnectPreview(std::shared_ptr<CameraPreviewSink> preview) {
    post("connect a preview",
         [this, preview = std::move(preview)]() mutable { control_->frames().addPreview(std::move(preview)); });
}

void CameraSessionBroker::postDisconnectPreview(std::shared_ptr<CameraPreviewSink> preview) {
    post("disconnect a preview", [this, preview = std::move(preview)] { control_->frames().removePreview(preview); });
}

void CameraSessionBroker::postRelease(std::shared_ptr<CameraConsumerToken> token) {
    if (!token) return;
    post("give a camera token back", [this, token = std::move(token)] { releaseNow(*token); });
}

void CameraSessionBroker::releaseNow(CameraConsumerToken& token) {
    if (!token.endClaim()) return;
    if (token.kind() == CameraConsumerToken::Kind::recorder) control_->frames().setRecorderSink(nullptr);
    if (edge_.remove()) {
        recoveryAttempts_ = 0;
        control_->stop();
    }
}

void CameraSessionBroker::post(const char* what, std::function<void()> job) {
    queue_.async([what, job = std::move(job)] {
        try {
            job();
        } catch (const std::exception& error) {
            qCWarning(captureLog, "the camera broker could not %s: %s", what, error.what());
        }
    });
}

void CameraSessionBroker::handleRuntimeError() {
    // With no consumer the session is stopped anyway; past the last attempt the camera stays as the error left
    // it, so a camera that keeps failing is not reopened in a loop.
    if (edge_.count < 1 || recoveryAttempts_ >= maxRecoveryAttempts) return;
    ++recoveryAttempts_;
    control_->recover();
}

} // namespace CaptureEngine
