#include "app/System/CameraPreviewMonitor.h"

#include "CaptureEngine/Camera/CameraDevices.h"
#include "CaptureEngine/Camera/CameraSessionBroker.h"
#include "Platform/camera/V4L2Device.h"
#include "Platform/foundation/Async.h"
#include "app/Common/AppLog.h"
#include "app/Common/Detached.h"

#include <QPointer>

#include <utility>

namespace App {
namespace {

struct Attachment {
    std::shared_ptr<CaptureEngine::CameraConsumerToken> token;
    std::optional<std::string> deviceName;
};

Attachment attach(CaptureEngine::CameraSessionBroker* broker, const CameraPreviewMonitor::Devices& devices,
                  std::optional<std::string> preferred) {
    Attachment attachment;
    if (!devices.accessAllowed()) return attachment;
    auto cameras = devices.list();
    if (auto chosen = CaptureEngine::CameraDevices::choose(cameras, preferred)) attachment.deviceName = chosen->name;
    try {
        attachment.token = broker->attachPreview();
    } catch (const std::exception& error) {
        // No camera, or it cannot be opened: no preview, and no message to the user.
        qCWarning(appSystemLog, "no camera preview: %s", error.what());
    }
    return attachment;
}

QCoro::Task<void> attachInPool(QPointer<CameraPreviewMonitor> monitor, CaptureEngine::CameraSessionBroker* broker,
                               CameraPreviewMonitor::Devices devices, std::optional<std::string> preferred,
                               std::function<void(Attachment)> done) {
    auto job = [broker, devices, preferred] { return attach(broker, devices, preferred); };
    auto attaching = Platform::runInPool(std::move(job));
    Attachment attachment = co_await std::move(attaching);
    if (monitor) {
        done(std::move(attachment));
    } else if (attachment.token) {
        broker->postRelease(std::move(attachment.token));
    }
}

} // namespace

CameraPreviewMonitor::CameraPreviewMonitor(QObject* parent)
    : CameraPreviewMonitor(CaptureEngine::CameraSessionBroker::shared(), parent) {}

CameraPreviewMonitor::Devices CameraPreviewMonitor::Devices::system() {
    return {[] { return Platform::cameraAccessAllowed(); }, [] { return Platform::listCameraDevices(); }};
}

CameraPreviewMonitor::CameraPreviewMonitor(CaptureEngine::CameraSessionBroker& broker, QObject* parent)
    : CameraPreviewMonitor(broker, Devices::system(), parent) {}

CameraPreviewMonitor::CameraPreviewMonitor(CaptureEngine::CameraSessionBroker& broker, Devices devices, QObject* parent)
    : QObject(parent), broker_(&broker), devices_(std::move(devices)) {}

CameraPreviewMonitor::~CameraPreviewMonitor() {
    if (token_) broker_->postRelease(std::exchange(token_, nullptr));
}

void CameraPreviewMonitor::start() {
    wanted_ = true;
    if (token_ || attaching_) return;
    attaching_ = true;
    QPointer<CameraPreviewMonitor> self(this);
    auto done = [self](Attachment attachment) {
        if (self) self->attached(std::move(attachment.token), std::move(attachment.deviceName));
    };
    runDetached(attachInPool(self, broker_, devices_, preferredDeviceID_, std::move(done)));
}

void CameraPreviewMonitor::attached(std::shared_ptr<CaptureEngine::CameraConsumerToken> token,
                                    std::optional<std::string> name) {
    attaching_ = false;
    if (name) deviceName_ = *name;
    if (token && !wanted_) broker_->postRelease(std::exchange(token, nullptr));
    token_ = std::move(token);
    emit changed();
}

void CameraPreviewMonitor::stop() {
    wanted_ = false;
    if (!token_) return;
    broker_->postRelease(std::exchange(token_, nullptr));
    emit changed();
}

} // namespace App
