#pragma once

// Our software updater: checks an appcast feed over https, downloads the newest release into a private folder
// with progress, verifies its EdDSA signature against the program's public key, and stages it. It never replaces
// the running program: a staged update is a package in the folder plus the command that installs it.
//
// How a round goes. A check (asked for by the user, or in the background on a timer while automatic checks are
// on) first asks the delegate, which may refuse it; then reads the feed and tells the user driver what it found.
// A found update waits for the user's answer, unless automatic downloads are on and the check ran in the
// background, in which case the download starts at once. The download goes to "<name>.part" (created
// exclusively, mode 0600, in a 0700 folder) and stops as soon as it grows past the length the feed announced.
// A package whose size or signature does not verify is removed and refused through `updaterError`; a verified
// one is renamed to its final name and offered as ready. One round runs at a time; a new check may start while
// an offer waits for the user's answer, and voids it.
//
// GUI thread only; the network and disk work runs on the thread pool, and the driver and delegate are called on
// the GUI thread. The updater must outlive neither its driver nor its delegate.

#include "Platform/network/HttpClient.h"
#include "Platform/network/TransferLimits.h"
#include "Platform/update/UpdateUserDriver.h"

#include <QCoroTask>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace Platform {

class AppcastUpdater : public QObject {
    Q_OBJECT

public:
    struct Configuration {
        std::string currentVersion;
        std::string publicKey; // base64 Ed25519
        std::filesystem::path stagingFolder;
        std::chrono::milliseconds firstBackgroundCheck{std::chrono::minutes(1)};
        std::chrono::milliseconds backgroundCheckInterval{std::chrono::hours(24)};
        // The feed's answer is small; a larger one is not an appcast.
        size_t feedSizeLimit = 4 << 20;
        TransferLimits feedLimits = TransferLimits::smallAnswer();
        TransferLimits packageLimits = TransferLimits::largeFile();
    };

    AppcastUpdater(UpdateUserDriver& driver, UpdaterDelegate& delegate, Configuration configuration,
                   std::shared_ptr<const HttpClient> http = HttpClient::shared(), QObject* parent = nullptr);

    // Starts the background checks when they are on. Throws Error when the updater cannot work: no well-formed
    // public key, or no feed the delegate names that may be fetched (https, or http on the loopback).
    void start();

    // False before `start` and while a check, download or verification is under way.
    bool canCheckForUpdates() const;
    void checkForUpdates();
    void checkForUpdatesInBackground();

    bool automaticallyChecksForUpdates() const { return automaticChecks_; }
    void setAutomaticallyChecksForUpdates(bool on);
    bool automaticallyDownloadsUpdates() const { return automaticDownloads_; }
    void setAutomaticallyDownloadsUpdates(bool on);

    // `sudo apt install '<package>'`, the package quoted for a POSIX shell.
    static std::string installCommand(const std::filesystem::path& package);

private:
    enum class Phase { idle, checking, offered, downloading, verifying, ready };

    QCoro::Task<void> check(UpdateCheckKind kind);
    QCoro::Task<void> download(AppcastItem item);
    void offer(const AppcastItem& item, UpdateStage stage);
    void answerOffer(uint64_t offer, const AppcastItem& item, UpdateChoice choice);
    void fail(const std::string& message);
    void scheduleBackgroundChecks();
    UpdateReply replyFor(uint64_t offer, const AppcastItem& item);

    UpdateUserDriver& driver_;
    UpdaterDelegate& delegate_;
    Configuration configuration_;
    std::shared_ptr<const HttpClient> http_;
    QTimer backgroundTimer_;
    bool started_ = false;
    bool automaticChecks_ = false;
    bool automaticDownloads_ = false;
    Phase phase_ = Phase::idle;
    // Each offer to the driver has its number; only the answer to the current one counts.
    uint64_t currentOffer_ = 0;
    std::optional<StagedUpdate> staged_;
};

} // namespace Platform
