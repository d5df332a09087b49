#include "app/Updates/PallimorUpdaterDriver.h"

#include "app/Updates/Updater.h"

#include <utility>

namespace App {

PallimorUpdaterDriver::PallimorUpdaterDriver(Callbacks callbacks)
    : callbacks(std::move(callbacks)), currentVersion(Updater::appVersion()), pendingVersion(Updater::appVersion()) {}

std::string PallimorUpdaterDriver::notes(const Platform::AppcastItem& item) {
    // The description itself is never shown: it is the feed's HTML, not text of ours.
    return item.description.empty() ? "A new version is ready." : "What's new";
}

void PallimorUpdaterDriver::installOnQuit() {
    if (auto reply = std::exchange(installReply, nullptr)) {
        stage();
        reply(Platform::UpdateChoice::dismiss);
    } else if (auto found = std::exchange(foundReply, nullptr)) {
        stageWhenReady = true;
        found(Platform::UpdateChoice::install);
    }
}

void PallimorUpdaterDriver::updateFound(const Platform::AppcastItem& item, Platform::UpdateStage stage,
                                        Platform::UpdateReply reply) {
    callbacks.onChecking(false);
    callbacks.onFailure(std::nullopt);
    pendingVersion = item.displayVersion;
    pendingNotes = notes(item);
    publishAvailable();
    if (stage == Platform::UpdateStage::installing) {
        // Already verified and staged: nothing is left for the user but to install it, so say where it is.
        if (readyUpdate && readyUpdate->version == item.version) this->stage();
        reply(Platform::UpdateChoice::dismiss);
    } else {
        foundReply = std::move(reply);
    }
}

void PallimorUpdaterDriver::updateNotFound() {
    callbacks.onChecking(false);
    callbacks.onFailure(std::nullopt);
    callbacks.onStatus(UpdaterStatus::upToDate(currentVersion, Updater::lastCheckedNow()));
}

void PallimorUpdaterDriver::updaterError(const std::string& message) {
    callbacks.onChecking(false);
    callbacks.onStatus(UpdaterStatus::checkFailed(currentVersion));
    callbacks.onFailure(message);
}

void PallimorUpdaterDriver::downloadBegan() {
    callbacks.onChecking(false);
    callbacks.onFailure(std::nullopt);
    expectedLength = 0;
    receivedLength = 0;
    callbacks.onStatus(UpdaterStatus::downloading(pendingVersion, 0));
}

void PallimorUpdaterDriver::expectedContentLength(uint64_t length) {
    expectedLength = length;
    receivedLength = 0;
}

void PallimorUpdaterDriver::downloadedData(uint64_t length) {
    receivedLength += length;
    double fraction =
        expectedLength == 0 ? 0 : static_cast<double>(receivedLength) / static_cast<double>(expectedLength);
    callbacks.onStatus(UpdaterStatus::downloading(pendingVersion, fraction));
}

void PallimorUpdaterDriver::verificationBegan() { callbacks.onStatus(UpdaterStatus::downloading(pendingVersion, 1)); }

void PallimorUpdaterDriver::readyToInstall(const Platform::StagedUpdate& update, Platform::UpdateReply reply) {
    publishAvailable();
    readyUpdate = update;
    if (stageWhenReady) {
        stageWhenReady = false;
        stage();
        reply(Platform::UpdateChoice::dismiss);
    } else {
        installReply = std::move(reply);
    }
}

void PallimorUpdaterDriver::dismissInstallation() {
    foundReply = nullptr;
    installReply = nullptr;
    stageWhenReady = false;
}

void PallimorUpdaterDriver::publishAvailable() {
    callbacks.onStatus(UpdaterStatus::available(pendingVersion, currentVersion, pendingNotes));
}

void PallimorUpdaterDriver::stage() {
    if (readyUpdate) callbacks.onStaged(*readyUpdate);
}

} // namespace App
