#pragma once

// The updater model the Settings window shows and acts on.
//
// `live` makes the application's one updater: it starts as up to date ("just now") and follows what its engine
// reports. An updater made from a status has no engine: checking then only stamps the time (the recorder keeps
// such an updater, and so does the application when no update feed is configured). The program never replaces
// itself: once a verified update is staged and the user asks to install it, `stagedUpdate` says where the package
// is and what command installs it.
//
// GUI thread only.

#include "app/Updates/UpdaterConfiguration.h"
#include "app/Updates/UpdaterEngine.h"
#include "app/Updates/UpdaterStatus.h"

#include "Platform/update/UpdateUserDriver.h"

#include <QObject>

#include <memory>
#include <optional>
#include <string>

namespace App {

class Updater : public QObject {
    Q_OBJECT

public:
    explicit Updater(UpdaterStatus status, QObject* parent = nullptr);
    ~Updater() override;

    // The started updater of the application; without a feed in the configuration, one without engine whose
    // status is `noUpdaterConfigured`. The menu-bar controller then sets the two automatic switches.
    static std::unique_ptr<Updater> live(UpdaterEngine::RecordingPhase recordingPhase,
                                         UpdaterConfiguration configuration);
    // The same over the standard user defaults.
    static std::unique_ptr<Updater> live(UpdaterEngine::RecordingPhase recordingPhase);

    const UpdaterStatus& status() const { return status_; }
    bool isChecking() const { return isChecking_; }
    UpdaterEngine* engine() const { return engine_.get(); }
    // Why the last check, download or verification failed or was refused; none after any other outcome.
    const std::optional<std::string>& failure() const { return failure_; }
    const std::optional<Platform::StagedUpdate>& stagedUpdate() const { return staged_; }

    // A check asked for by the user.
    void checkForUpdates();
    // The user's install action; nothing without an engine.
    void installOnQuit();
    // Nothing without an engine.
    void setAutomaticallyChecksForUpdates(bool on);
    void setAutomaticallyDownloadsUpdates(bool on);

signals:
    void statusChanged(const App::UpdaterStatus& status);
    void isCheckingChanged(bool isChecking);
    void failureChanged(const std::optional<std::string>& failure);
    void stagedUpdateChanged(const std::optional<Platform::StagedUpdate>& staged);

private:
    void setStatus(UpdaterStatus status);
    void setChecking(bool checking);
    void setFailure(std::optional<std::string> failure);
    void setStaged(Platform::StagedUpdate staged);

    UpdaterStatus status_;
    bool isChecking_ = false;
    std::optional<std::string> failure_;
    std::optional<Platform::StagedUpdate> staged_;
    std::unique_ptr<UpdaterEngine> engine_;
};

} // namespace App
