#pragma once

// What the appcast updater asks of the program: a user driver that turns each step into something the user sees
// (the updater never shows a window of its own), and a delegate that names the feed and may refuse a check.
// Every call arrives on the GUI thread.

#include "Platform/update/Appcast.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace Platform {

// The user's answer to an offer. `install` on a found update downloads it; `dismiss` on a found update lets it
// be, and on a staged one leaves it staged for the user to install. Nothing is ever skipped for good.
enum class UpdateChoice { install, dismiss, skip };

// Whether a found update still has to be downloaded, or is already verified and staged.
enum class UpdateStage { notDownloaded, installing };

enum class UpdateCheckKind { userInitiated, background };

// One answer to one offer; an answer to an offer that is no longer current does nothing.
using UpdateReply = std::function<void(UpdateChoice)>;

// A verified package waiting in the program's private folder. The program never replaces itself: the user
// installs it with the command.
struct StagedUpdate {
    std::string version;
    std::string displayVersion;
    std::filesystem::path package;
    std::string installCommand;

    bool operator==(const StagedUpdate&) const = default;
};

class UpdateUserDriver {
public:
    virtual ~UpdateUserDriver() = default;

    virtual void userInitiatedCheckBegan() = 0;
    virtual void updateFound(const AppcastItem& item, UpdateStage stage, UpdateReply reply) = 0;
    virtual void updateNotFound() = 0;
    // A check, download or verification failed, or was refused; the text says why, for the user.
    virtual void updaterError(const std::string& message) = 0;
    virtual void downloadBegan() = 0;
    virtual void expectedContentLength(uint64_t length) = 0;
    virtual void downloadedData(uint64_t length) = 0;
    // The download is complete and is being verified and staged.
    virtual void verificationBegan() = 0;
    virtual void readyToInstall(const StagedUpdate& update, UpdateReply reply) = 0;
    // The offers made so far are void.
    virtual void dismissInstallation() = 0;
};

struct UpdateCheckRefusal {
    std::string domain;
    int code = 0;
    std::string description;
};

class UpdaterDelegate {
public:
    virtual ~UpdaterDelegate() = default;

    // None: no feed, so nothing to check.
    virtual std::optional<std::string> feedURL() = 0;
    virtual std::optional<UpdateCheckRefusal> mayPerformUpdateCheck(UpdateCheckKind kind) = 0;
};

} // namespace Platform
