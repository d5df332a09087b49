#include "app/Updates/UpdaterEngine.h"

namespace App {

namespace {

std::function<bool()> busyRule(UpdaterEngine::RecordingPhase recordingPhase) {
    return [recordingPhase = std::move(recordingPhase)] {
        return recordingPhase() != CaptureEngine::RecordingCoordinator::Phase::idle;
    };
}

Platform::AppcastUpdater::Configuration updaterConfiguration(const UpdaterConfiguration& configuration) {
    Platform::AppcastUpdater::Configuration result;
    result.currentVersion = configuration.currentVersion;
    result.publicKey = configuration.publicKey;
    result.stagingFolder = configuration.stagingFolder;
    result.feedLimits = configuration.feedLimits;
    result.packageLimits = configuration.packageLimits;
    return result;
}

} // namespace

UpdaterEngine::UpdaterEngine(RecordingPhase recordingPhase, PallimorUpdaterDriver::Callbacks callbacks,
                             UpdaterConfiguration configuration)
    : driver_(std::move(callbacks)), delegate_(busyRule(std::move(recordingPhase)), configuration.feedURL),
      updater_(driver_, delegate_, updaterConfiguration(configuration), configuration.http) {
    driver_.currentVersion = configuration.currentVersion;
    driver_.pendingVersion = configuration.currentVersion;
}

void UpdaterEngine::start() {
    try {
        updater_.start();
    } catch (const std::exception& error) {
        driver_.callbacks.onChecking(false);
        driver_.callbacks.onStatus(UpdaterStatus::checkFailed(driver_.currentVersion));
        driver_.callbacks.onFailure(std::string("The updater could not start: ") + error.what() + ".");
    }
}

} // namespace App
