#include "app/System/PermissionsService.h"

#include "CaptureEngine/Audio/MicDevices.h"
#include "Platform/audio/AudioError.h"
#include "Platform/camera/V4L2Device.h"
#include "Platform/foundation/Async.h"
#include "Platform/portal/ScreenAccess.h"
#include "app/Common/Detached.h"

#include <QPointer>

namespace App {
namespace {

std::optional<Platform::AudioDeviceSnapshot> soundDevices() {
    try {
        return Platform::audioDeviceSnapshot();
    } catch (const std::exception&) {
        return std::nullopt;
    }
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

PermissionsService::Snapshot PermissionsService::snapshotFrom(const SystemFacts& facts) {
    Snapshot snapshot;
    bool screenGranted = facts.screen.verdict == Platform::ScreenAccess::Verdict::granted;
    snapshot.screen = screenGranted ? PermissionState::granted : PermissionState::notDetermined;
    snapshot.screenRefusal = screenGranted ? std::string() : facts.screen.detail;
    bool microphones = facts.sound && !CaptureEngine::MicDevices::microphones(*facts.sound).empty();
    snapshot.microphone = microphones ? PermissionState::granted : PermissionState::notDetermined;
    if (!facts.cameraAccessAllowed)
        snapshot.camera = PermissionState::denied;
    else
        snapshot.camera = facts.cameras > 0 ? PermissionState::granted : PermissionState::notDetermined;
    return snapshot;
}

PermissionsService::Snapshot PermissionsService::probeSystem() {
    SystemFacts facts;
    facts.screen = Platform::ScreenAccess::check();
    facts.sound = soundDevices();
    facts.cameraAccessAllowed = Platform::cameraAccessAllowed();
    if (facts.cameraAccessAllowed) facts.cameras = Platform::listCameraDevices().size();
    return snapshotFrom(facts);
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
