#include "app/Recorder/RecorderModel.h"

#include "CaptureEngine/Camera/CameraSessionBroker.h"
#include "Platform/foundation/HostClock.h"
#include "app/Common/AppLog.h"
#include "app/Common/Detached.h"
#include "app/Common/UserDefaults.h"
#include "app/System/DiskSpaceMonitor.h"
#include "app/System/MicLevelMonitor.h"
#include "app/System/SourceEnumerator.h"

#include <utility>

namespace App {

using CaptureEngine::RecordingCoordinator;

RecorderModel::RecorderModel(QObject* parent) : RecorderModel(Dependencies{}, parent) {}

RecorderModel::RecorderModel(Dependencies dependencies, QObject* parent)
    : RecorderControl(parent), services_(makeServices(dependencies, this)) {
    choice_ = std::make_unique<SourceChoice>(services_);
    hud_ = std::make_unique<HUDLife>(services_, *choice_);
    start_ = std::make_unique<TakeStart>(services_, *this, *choice_, *hud_);
    popover_ = std::make_unique<PopoverModel>(services_, *this, *choice_, *start_);
    start_->popoverOpen = [popover = popover_.get()] { return popover->isOpen(); };
    start_->publish = [popover = popover_.get()] { popover->recompute(); };
    services_.coordinator->observePhase(this, [this](Phase phase) { phaseReported(phase); });
    connect(services_.outcomes, &TakeOutcomes::takeSettled, this, &RecorderModel::finishForQuit);
    runDetached(readFirstPermissions(QPointer<RecorderModel>(this)));
}

RecorderModel::~RecorderModel() = default;

RecorderServices RecorderModel::makeServices(Dependencies& dependencies, QObject* owner) {
    RecorderServices made;
    made.surfaces = dependencies.surfaces ? std::move(dependencies.surfaces) : std::make_shared<RecorderWindows>();
    made.settings = dependencies.settings ? std::move(dependencies.settings) : UserDefaults::standard();
    made.session = dependencies.session.value_or(Platform::DesktopSession::current());
    made.preferences = new Preferences(made.settings, owner);
    made.outcomes =
        new TakeOutcomes(made.surfaces, *made.preferences, std::move(dependencies.projectsDirectory), owner);
    made.permissions = dependencies.permissionsProbe ? new PermissionsService(dependencies.permissionsProbe, owner)
                                                     : new PermissionsService(owner);
    made.disk = new DiskSpaceMonitor(made.saveFolder(), dependencies.freeBytes, owner);
    made.sources = new SourceEnumerator(owner);
    made.mic = new MicLevelMonitor(owner);
    made.camera = new CameraPreviewMonitor(
        dependencies.cameraBroker ? *dependencies.cameraBroker : CaptureEngine::CameraSessionBroker::shared(),
        dependencies.cameraDevices ? std::move(*dependencies.cameraDevices) : CameraPreviewMonitor::Devices::system(),
        owner);
    made.coordinator = dependencies.capturerFactory ? new RecordingCoordinator(std::move(dependencies.capturerFactory),
                                                                               &Platform::HostClock::now, owner)
                                                    : new RecordingCoordinator(owner);
    return made;
}

QCoro::Task<void> RecorderModel::readFirstPermissions(QPointer<RecorderModel> model) {
    auto refreshing = model->services_.permissions->refresh();
    co_await std::move(refreshing);
    if (!model) co_return;
    // A microphone the user has set already keeps that setting, and the popover has nothing new to show.
    if (!model->choice_->followMicPermission(model->services_.permissions->microphone())) co_return;
    model->popover_->recompute();
}

void RecorderModel::phaseReported(Phase phase) {
    const bool wasRecording = isRecording();
    phase_ = phase;
    hud_->follow(phase, popover_->isOpen());
    if (wasRecording != isRecording()) emit recordingChanged(isRecording());
    popover_->recompute();
    finishForQuit();
}

void RecorderModel::toggleRecord() { start_->press(); }

void RecorderModel::finishTakeBeforeQuit(std::function<void()> done) {
    if (quitWhenFinished_) return;
    qCInfo(appRecorderLog, "Quitting: the take under way, if any, is finished first");
    quitWhenFinished_ = std::move(done);
    services_.outcomes->quitting();
    finishForQuit();
}

void RecorderModel::finishForQuit() {
    if (!quitWhenFinished_) return;
    // A stop while the take is already stopping does nothing; the next phase brings this back.
    if (isRecording()) {
        runDetached(services_.coordinator->stop());
        return;
    }
    if (phase_ == Phase::stopping || start_->captureUnderWay() || services_.outcomes->settling()) return;
    std::exchange(quitWhenFinished_, nullptr)();
}

void RecorderModel::popoverDidOpen() { popover_->didOpen(); }

void RecorderModel::popoverDidClose() { popover_->didClose(); }

void RecorderModel::openProject(const std::string& projectId) { services_.outcomes->openProject(projectId); }

void RecorderModel::setUpdater(Updater* updater) { popover_->setUpdater(updater); }

void RecorderModel::setCallbacks(Callbacks callbacks) {
    start_->stepAside = std::move(callbacks.stepAside);
    if (callbacks.comeBack) start_->comeBack = std::move(callbacks.comeBack);
    hud_->setTrayIcon(callbacks.trayIcon);
    TakeOutcomes& outcomes = *services_.outcomes;
    if (callbacks.onProjectsChanged) outcomes.onProjectsChanged = std::move(callbacks.onProjectsChanged);
    if (callbacks.onShowLibrary) outcomes.onShowLibrary = std::move(callbacks.onShowLibrary);
    if (callbacks.onInterrupted) outcomes.onInterrupted = std::move(callbacks.onInterrupted);
}

} // namespace App
