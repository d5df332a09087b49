#include "app/Recorder/HUDLife.h"

#include "app/Common/Detached.h"
#include "app/Recorder/SourceChoice.h"
#include "app/Recorder/WaylandNotice.h"
#include "app/System/MicLevelMonitor.h"
#include "app/System/PermissionsService.h"

namespace App {

HUDLife::HUDLife(RecorderServices services, const SourceChoice& choice, QObject* parent)
    : QObject(parent), services_(std::move(services)), choice_(choice) {
    tick_.setInterval(hudRefreshMs);
    connect(&tick_, &QTimer::timeout, this, &HUDLife::refresh);
}

void HUDLife::placePanelForTake(bool windowTake) {
    panelKeptOutOfTake_ = WaylandNotice::keepsPanelOutOfTake(services_.session, windowTake, trayIcon_);
}

void HUDLife::follow(Phase phase, bool popoverOpen) {
    phase_ = phase;
    RecorderWindows& surfaces = *services_.surfaces;
    if (phase == Phase::recording || phase == Phase::paused) {
        if (choice_.micOn()) services_.mic->start();
        if (!panelKeptOutOfTake_ && !surfaces.isHUDVisible()) surfaces.showHUD();
        if (!tick_.isActive()) {
            refresh();
            tick_.start();
        }
        if (choice_.cameraOn())
            surfaces.showFacecamBubble();
        else
            surfaces.hideFacecamBubble();
        return;
    }
    tick_.stop();
    surfaces.hideHUD();
    hudState_ = HUDKit::HUDViewState::hidden;
    emit stateChanged();
    surfaces.hideFacecamBubble();
    if (phase == Phase::idle && !popoverOpen) services_.mic->stop();
}

void HUDLife::refresh() {
    const bool micOn = choice_.micOn();
    MicLevelMonitor& mic = *services_.mic;
    const bool missing =
        micOn && (services_.permissions->microphone() != PermissionState::granted || mic.availableDevices().empty());
    hudState_ =
        HUDKit::HUDViewState::make(phase_, services_.coordinator->elapsedSeconds(), micOn, mic.level(), missing);
    emit stateChanged();
}

void HUDLife::pause() { services_.coordinator->pause(); }

void HUDLife::resume() { services_.coordinator->resume(); }

void HUDLife::stop() { runDetached(services_.coordinator->stop()); }

void HUDLife::discard() { runDetached(confirmDiscard(QPointer<HUDLife>(this))); }

QCoro::Task<void> HUDLife::confirmDiscard(QPointer<HUDLife> hud) {
    RecorderAlert confirm{"Discard this recording?",
                          "This stops recording and permanently deletes the file. This can\u2019t be undone.",
                          {"Discard", "Cancel"},
                          true};
    std::shared_ptr<RecorderWindows> surfaces = hud->services_.surfaces;
    auto asking = surfaces->runAlert(std::move(confirm));
    const int answer = co_await std::move(asking);
    if (!hud || answer != 0) co_return;
    runDetached(hud->services_.coordinator->discard());
}

} // namespace App
