#include "app/System/PermissionsService.h"

#include "CaptureEngine/MicDevices.h"
#include "Platform/Async.h"
#include "Platform/ScreenAccess.h"
#include "Platform/V4L2Device.h"
#include "Platform/audio/AudioError.h"
#include "app/Common/Detached.h"

#include <QPointer>

namespace App {
namespace {

PermissionState microphoneState() {
    try {
        Platform::AudioDeviceSnapshot devices = Platform::audioDeviceSnapshot();
        return CaptureEngine::MicDevices::microphones(devices).empty() ? PermissionState::notDetermined
                                                                       : PermissionState::granted;
    } catch (const std::exception&) {
        return PermissionState::notDetermined;
    }
}

PermissionState cameraState() {
    if (!Platform::cameraAccessAllowed()) return PermissionState::denied;
    return Platform::listCameraDevices().empty() ? PermissionState::notDetermined : PermissionState::granted;
}

QCoro::Task<void> refreshThen(QPointer<PermissionsService> service, std::function<void()> then) {
    if (service) {
        auto refreshing = service->refresh();
        co_await std::move(refreshing);
    }
    if (then) then();
}

} // namespace

PermissionsService::PermissionsService(QObject* parent)
    : PermissionsService(&PermissionsService::probeSystem, parent) {}

PermissionsService::PermissionsService(Probe probe, QObject* parent) : QObject(parent), probe_(std::move(probe)) {}

PermissionState PermissionsService::state(PermissionKind kind) const {
    switch (kind) {
    case PermissionKind::screen:
        return snapshot_.screen;
    case PermissionKind::microphone:
        return snapshot_.microphone;
    case PermissionKind::camera:
        return snapshot_.camera;
    }
    return PermissionState::notDetermined;
}

PermissionsService::Snapshot PermissionsService::probeSystem() {
    Snapshot snapshot;
    Platform::ScreenAccess::Result screen = Platform::ScreenAccess::check();
    snapshot.screen = screen.verdict == Platform::ScreenAccess::Verdict::granted ? PermissionState::granted
                                                                                 : PermissionState::notDetermined;
    snapshot.screenRefusal = screen.detail;
    snapshot.microphone = microphoneState();
    snapshot.camera = cameraState();
    return snapshot;
}

QCoro::Task<void> PermissionsService::refresh() {
    QPointer<PermissionsService> self(this);
    Probe probe = probe_;
    auto job = [probe] { return probe(); };
    auto reading = Platform::runInPool(std::move(job));
    Snapshot snapshot = co_await std::move(reading);
    if (!self) co_return;
    snapshot_ = snapshot;
    emit changed();
}

void PermissionsService::request(PermissionKind, std::function<void()> then) {
    runDetached(refreshThen(QPointer<PermissionsService>(this), std::move(then)));
}

QCoro::Task<bool> PermissionsService::screenAuthorizedLive() {
    auto job = [] { return Platform::ScreenAccess::check().verdict == Platform::ScreenAccess::Verdict::granted; };
    auto checking = Platform::runInPool(std::move(job));
    bool granted = co_await std::move(checking);
    co_return granted;
}

} // namespace App
