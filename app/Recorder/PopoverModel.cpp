#include "app/Recorder/PopoverModel.h"

#include "CaptureEngine/Camera/CameraSessionBroker.h"
#include "app/Common/Detached.h"
#include "app/Common/RevealFile.h"
#include "app/Popover/PopoverStateComputation.h"
#include "app/Recorder/SourceChoice.h"
#include "app/Recorder/StartRefusal.h"
#include "app/Recorder/TakeStart.h"
#include "app/System/CameraPreviewMonitor.h"
#include "app/System/DiskSpaceMonitor.h"
#include "app/System/GlobalShortcuts.h"
#include "app/System/MicLevelMonitor.h"
#include "app/System/SourceEnumerator.h"
#include "app/Updates/Updater.h"

#include <QCoreApplication>
#include <QProcess>

namespace App {

PopoverModel::PopoverModel(RecorderServices services, const RecorderControl& take, SourceChoice& choice,
                           TakeStart& start, QObject* parent)
    : QObject(parent), services_(std::move(services)), take_(take), choice_(choice), start_(start) {
    wireObservers();
    followShortcuts(GlobalShortcuts::shared());
}

void PopoverModel::wireObservers() {
    // Queued, so the rebuild sees the change and several changes in one turn each cost one rebuild.
    connect(services_.permissions, &PermissionsService::changed, this, &PopoverModel::recompute, Qt::QueuedConnection);
    connect(services_.disk, &DiskSpaceMonitor::changed, this, &PopoverModel::recompute, Qt::QueuedConnection);
    connect(services_.mic, &MicLevelMonitor::changed, this, &PopoverModel::recompute, Qt::QueuedConnection);
    connect(services_.camera, &CameraPreviewMonitor::changed, this, &PopoverModel::recompute, Qt::QueuedConnection);
    connect(services_.sources, &SourceEnumerator::displaysChanged, this, &PopoverModel::recompute,
            Qt::QueuedConnection);
    connect(services_.sources, &SourceEnumerator::windowsChanged, this, &PopoverModel::recompute, Qt::QueuedConnection);
    connect(services_.sources, &SourceEnumerator::devicesChanged, this, [this] {
        runDetached(services_.mic->refreshDevices());
        runDetached(services_.permissions->refresh());
    });
}

CaptureEngine::CameraSessionBroker& PopoverModel::cameraSession() const { return services_.camera->broker(); }

void PopoverModel::recompute() {
    choice_.repairDisplay();
    viewState_ = PopoverStateComputation::compute(inputs());
    emit stateChanged();
}

PopoverStateComputation::Inputs PopoverModel::inputs() const {
    PopoverStateComputation::Inputs inputs;
    inputs.selectedDisplayID = choice_.selectedDisplayID();
    inputs.selectedWindowID = choice_.selectedWindowID();
    inputs.mode = choice_.mode();
    inputs.micOn = choice_.micOn();
    inputs.systemAudioOn = choice_.systemAudioOn();
    inputs.cameraOn = choice_.cameraOn();
    inputs.phase = take_.phase();
    inputs.screen = services_.permissions->screen();
    inputs.microphone = services_.permissions->microphone();
    inputs.camera = services_.permissions->camera();
    if (updater_) inputs.updaterStatus = updater_->status();
    inputs.storedShortcut = storedRecordShortcut_;
    inputs.diskStatus = services_.disk->status();
    inputs.freeBytes = services_.disk->freeBytes();
    inputs.displays = services_.sources->displays();
    inputs.windows = services_.sources->windows();
    inputs.micDeviceName = services_.mic->deviceName();
    inputs.micDevices = services_.mic->availableDevices();
    inputs.selectedMicID = services_.mic->selectedDeviceID();
    inputs.micDeviceID = services_.mic->deviceID();
    inputs.micLevel = services_.mic->level();
    inputs.cameraDeviceName = services_.camera->deviceName();
    inputs.cameraPreviewActive = services_.camera->isActive();
    const bool refused = start_.refusal().has_value();
    inputs.canRecord = choice_.mode() != SourceMode::area && !refused;
    inputs.canSelectArea = choice_.mode() == SourceMode::area && !refused;
    return inputs;
}

// ---- the popover's showing

void PopoverModel::didOpen() {
    open_ = true;
    services_.disk->start();
    services_.sources->start();
    readRecordShortcut();
    recompute();
    // Unless the user chose a display, the one under the pointer (else the main one) is offered.
    if (choice_.offerDisplayUnderPointer()) recompute();
    runDetached(readPermissionsOnOpen(QPointer<PopoverModel>(this)));
}

void PopoverModel::didClose() {
    open_ = false;
    services_.disk->stop();
    services_.sources->stop();
    if (take_.phase() == CaptureEngine::RecordingCoordinator::Phase::idle) services_.mic->stop();
    services_.camera->stop();
}

QCoro::Task<void> PopoverModel::readPermissionsOnOpen(QPointer<PopoverModel> popover) {
    auto refreshing = popover->services_.permissions->refresh();
    co_await std::move(refreshing);
    if (!popover || !popover->open_) co_return;
    SourceChoice& choice = popover->choice_;
    choice.followMicPermission(popover->services_.permissions->microphone());
    if (choice.micOn()) popover->services_.mic->start();
    choice.applyMicDefault();
    choice.applyCameraDefault();
    if (choice.cameraOn()) popover->services_.camera->start();
    popover->recompute();
}

// ---- what it shows besides the sources

void PopoverModel::setUpdater(Updater* updater) {
    if (updater_) disconnect(updater_, nullptr, this, nullptr);
    updater_ = updater;
    if (updater) connect(updater, &Updater::statusChanged, this, &PopoverModel::recompute, Qt::QueuedConnection);
    recompute();
}

void PopoverModel::followShortcuts(GlobalShortcuts& shortcuts) {
    disconnect(shortcutsFollowed_);
    shortcutsFollowed_ = connect(&shortcuts, &GlobalShortcuts::shortcutChanged, this, [this](const std::string& name) {
        if (name != RecordShortcut::name) return;
        readRecordShortcut();
        recompute();
    });
    readRecordShortcut();
    recompute();
}

QKeySequence PopoverModel::recordShortcut() const {
    return storedRecordShortcut_.value_or(RecordShortcut::defaultShortcut());
}

void PopoverModel::readRecordShortcut() {
    storedRecordShortcut_ = GlobalShortcuts::stored(*services_.settings, RecordShortcut::name);
}

// ---- what it may ask

void PopoverModel::setMode(SourceMode mode) {
    choice_.setMode(mode);
    recompute();
}

void PopoverModel::selectDisplay(uint32_t displayID) {
    choice_.selectDisplay(displayID);
    recompute();
}

void PopoverModel::selectWindow(std::optional<uint32_t> windowID) {
    choice_.selectWindow(windowID);
    recompute();
}

void PopoverModel::setMic(bool on) {
    choice_.setMic(on);
    if (on)
        services_.mic->start();
    else
        services_.mic->stop();
    recompute();
}

void PopoverModel::selectMic(const std::string& micID) {
    services_.mic->selectDevice(micID);
    recompute();
}

void PopoverModel::setSystemAudio(bool on) {
    choice_.setSystemAudio(on);
    recompute();
}

void PopoverModel::setCamera(bool on) {
    choice_.setCamera(on);
    if (on) {
        choice_.applyCameraDefault();
        if (open_) services_.camera->start();
    } else {
        services_.camera->stop();
    }
    recompute();
}

void PopoverModel::toggleRecord() { start_.press(); }

void PopoverModel::requestPermission(PermissionKind kind) {
    if (kind == PermissionKind::screen) {
        // There is no settings page to open: once the screen has been read again, a screen still out of reach
        // is explained with what to do about it.
        QPointer<PopoverModel> self(this);
        services_.permissions->request(kind, [self] {
            if (!self || self->services_.permissions->screen() == PermissionState::granted) return;
            StartRefusal why = StartRefusal::screenNotGranted(self->services_.permissions->screenRefusal());
            runDetached(showAlert(self->services_.surfaces,
                                  {why.title, why.message, StartRefusal::buttons(why.action), false}));
        });
        return;
    }
    runDetached(explainDevicePermission(QPointer<PopoverModel>(this), kind));
}

QCoro::Task<void> PopoverModel::explainDevicePermission(QPointer<PopoverModel> popover, PermissionKind kind) {
    // Nothing on this system asks the user for a device: the alert says what to do instead.
    std::shared_ptr<RecorderWindows> surfaces = popover->services_.surfaces;
    auto telling = surfaces->runAlert(
        {kind == PermissionKind::camera ? "Pallimor can't use the camera" : "Pallimor can't hear a microphone",
         PermissionKinds::grantHint(kind),
         {"OK"},
         false});
    co_await std::move(telling);
    if (popover) popover->services_.permissions->request(kind);
}

void PopoverModel::manageStorage() { revealFolder(services_.disk->directory()); }

void PopoverModel::restart() {
    QProcess::startDetached(QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1));
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

} // namespace App
