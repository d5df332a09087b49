#pragma once

// The program's user driver: every step the updater reports becomes an `UpdaterStatus` or a kept reply, and the
// user answers through the Settings window.
//
// The two kept replies say what the user's install action will do: with `installReply` the update is verified
// and staged, and answering it shows where the package is and how to install it; with only `foundReply` the
// update is downloaded first, and `stageWhenReady` makes the driver answer the ready update by itself. A reply
// is answered at most once; a newer one of the same kind drops the older one unanswered.
//
// A download reports every piece that arrives (many a second); its progress is published only when the whole
// percent shown changes, and at most every `progressInterval`, so Settings redraws its row a few times a second
// at most.
//
// GUI thread only.

#include "app/Updates/UpdaterStatus.h"

#include "Platform/update/UpdateUserDriver.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace App {

class PallimorUpdaterDriver : public Platform::UpdateUserDriver {
public:
    struct Callbacks {
        std::function<void(UpdaterStatus)> onStatus;
        std::function<void(bool)> onChecking;
        // Why the last round failed, for the user; none once a round goes on.
        std::function<void(std::optional<std::string>)> onFailure;
        // The verified package the user's install action uncovered.
        std::function<void(Platform::StagedUpdate)> onStaged;
    };

    static constexpr std::chrono::milliseconds progressInterval{100};

    explicit PallimorUpdaterDriver(Callbacks callbacks);

    // "What's new" for an item with a description, "A new version is ready." for one without.
    static std::string notes(const Platform::AppcastItem& item);

    // The user's install action.
    void installOnQuit();

    void userInitiatedCheckBegan() override {}
    void updateFound(const Platform::AppcastItem& item, Platform::UpdateStage stage,
                     Platform::UpdateReply reply) override;
    void updateNotFound() override;
    void updaterError(const std::string& message) override;
    void downloadBegan() override;
    void expectedContentLength(uint64_t length) override;
    void downloadedData(uint64_t length) override;
    void verificationBegan() override;
    void readyToInstall(const Platform::StagedUpdate& update, Platform::UpdateReply reply) override;
    void dismissInstallation() override;

    Callbacks callbacks;
    std::string currentVersion;
    std::string pendingVersion;
    std::string pendingNotes = "A new version is ready.";
    uint64_t expectedLength = 0;
    uint64_t receivedLength = 0;
    Platform::UpdateReply foundReply;
    Platform::UpdateReply installReply;
    bool stageWhenReady = false;
    // The package that `installReply` stands for.
    std::optional<Platform::StagedUpdate> readyUpdate;
    // The clock progress is paced by; tests set their own.
    std::function<std::chrono::steady_clock::time_point()> clock = [] { return std::chrono::steady_clock::now(); };

private:
    void publishProgress(double fraction);
    void publishAvailable();

    long publishedPercent_ = -1;
    std::chrono::steady_clock::time_point publishedAt_;
    void stage();
};

} // namespace App
