#include "app/Updates/Updater.h"

#include "app/Updates/AppVersion.h"

#include <QPointer>

namespace App {

Updater::Updater(UpdaterStatus status, QObject* parent) : QObject(parent), status_(std::move(status)) {}

Updater::~Updater() = default;

std::unique_ptr<Updater> Updater::live(UpdaterEngine::RecordingPhase recordingPhase,
                                       UpdaterConfiguration configuration) {
    if (!configuration.feedURL) return std::make_unique<Updater>(UpdaterStatus::noUpdaterConfigured());
    auto updater = std::make_unique<Updater>(UpdaterStatus::upToDate(configuration.currentVersion, "just now"));
    QPointer<Updater> weak(updater.get());
    PallimorUpdaterDriver::Callbacks callbacks{
        [weak](UpdaterStatus status) {
            if (weak) weak->setStatus(std::move(status));
        },
        [weak](bool checking) {
            if (weak) weak->setChecking(checking);
        },
        [weak](std::optional<std::string> failure) {
            if (weak) weak->setFailure(std::move(failure));
        },
        [weak](Platform::StagedUpdate staged) {
            if (weak) weak->setStaged(std::move(staged));
        },
    };
    updater->engine_ =
        std::make_unique<UpdaterEngine>(std::move(recordingPhase), std::move(callbacks), std::move(configuration));
    updater->engine_->start();
    return updater;
}

std::unique_ptr<Updater> Updater::live(UpdaterEngine::RecordingPhase recordingPhase) {
    return live(std::move(recordingPhase), UpdaterConfiguration::standard());
}

void Updater::checkForUpdates() {
    setChecking(true);
    if (!engine_) {
        setStatus(UpdaterStatus::upToDate(appVersion(), UpdaterStatus::lastCheckedNow()));
        setChecking(false);
        return;
    }
    auto& updater = engine_->updater();
    if (updater.canCheckForUpdates()) {
        updater.checkForUpdates();
    } else {
        // A round is already under way (or the updater never started): no callback would clear the flag.
        setChecking(false);
    }
}

void Updater::installOnQuit() {
    if (engine_) engine_->installOnQuit();
}

void Updater::setAutomaticallyChecksForUpdates(bool on) {
    if (engine_) engine_->updater().setAutomaticallyChecksForUpdates(on);
}

void Updater::setAutomaticallyDownloadsUpdates(bool on) {
    if (engine_) engine_->updater().setAutomaticallyDownloadsUpdates(on);
}

void Updater::setStatus(UpdaterStatus status) {
    if (status == status_) return;
    status_ = std::move(status);
    emit statusChanged(status_);
}

void Updater::setChecking(bool checking) {
    if (checking == isChecking_) return;
    isChecking_ = checking;
    emit isCheckingChanged(checking);
}

void Updater::setFailure(std::optional<std::string> failure) {
    if (failure == failure_) return;
    failure_ = std::move(failure);
    emit failureChanged(failure_);
}

void Updater::setStaged(Platform::StagedUpdate staged) {
    if (staged_ == staged) return;
    staged_ = std::move(staged);
    emit stagedUpdateChanged(staged_);
}

} // namespace App
