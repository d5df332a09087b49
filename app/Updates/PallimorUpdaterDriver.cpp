#include "app/Updates/PallimorUpdaterDriver.h"

#include "app/Updates/AppVersion.h"

#include <string>
#include <utility>

namespace App {

PallimorUpdaterDriver::PallimorUpdaterDriver(Callbacks callbacks)
    : callbacks(std::move(callbacks)), currentVersion(appVersion()), pendingVersion(appVersion()) {}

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
    callbacks.onStatus(UpdaterStatus::upToDate(currentVersion, UpdaterStatus::lastCheckedNow()));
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
    publishedPercent_ = 0;
    publishedAt_ = clock();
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
    publishProgress(fraction);
}

void PallimorUpdaterDriver::publishProgress(double fraction) {
    auto status = UpdaterStatus::downloading(pendingVersion, fraction);
    std::string label = status.downloadPercentLabel().value_or("0%");
    long percent = std::stol(label); // the whole percent the user sees
    auto now = clock();
    if (percent == publishedPercent_) return;
    // The last percent is always shown; the ones on the way only as often as the eye can follow.
    if (percent < 100 && now - publishedAt_ < progressInterval) return;
    publishedPercent_ = percent;
    publishedAt_ = now;
    callbacks.onStatus(std::move(status));
}

void PallimorUpdaterDriver::verificationBegan() {
    publishedPercent_ = 100;
    callbacks.onStatus(UpdaterStatus::downloading(pendingVersion, 1));
}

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
