#pragma once

// Where the updater looks for updates and what it trusts.
//
// Both are built into the program (set when a release is built: `-DPALLIMOR_UPDATE_FEED_URL=https://…/appcast.xml
// -DPALLIMOR_UPDATE_PUBLIC_KEY=<base64>`). The machine's administrator may replace either in a system file,
// `/etc/pallimor/updater.conf` (lines "feedURL=…" and "publicKey=…"; "#" starts a comment), which counts only
// while it is a regular file owned by root that only root may write, in a folder of root's that only root may
// write. Nothing the user (or a program running as the user) can write decides what the updater trusts: the
// user's own settings are never read for either. Without a feed there is nothing to check, and the program keeps
// an updater without engine.

#include "Platform/network/HttpClient.h"
#include "Platform/network/TransferLimits.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace App {

struct UpdaterConfiguration {
    std::optional<std::string> feedURL; // none: no updater
    std::string publicKey;              // base64 Ed25519
    std::string currentVersion;
    std::filesystem::path stagingFolder;
    std::shared_ptr<const Platform::HttpClient> http = Platform::HttpClient::shared();
    Platform::TransferLimits feedLimits = Platform::TransferLimits::smallAnswer();
    Platform::TransferLimits packageLimits = Platform::TransferLimits::largeFile();

    // What the system file sets; nothing from a file that is absent, unreadable or not trusted.
    struct SystemOverride {
        std::optional<std::string> feedURL;
        std::optional<std::string> publicKey;
    };

    // The built-in values, each replaced by the system file's where that is trusted and sets it; an empty feed
    // text counts as none. Blocks briefly on the disk.
    static UpdaterConfiguration standard(const std::filesystem::path& systemFile = standardSystemFile());
    static SystemOverride readSystemFile(const std::filesystem::path& systemFile);

    static std::filesystem::path standardSystemFile();
    static std::string builtInFeedURL();
    static std::string builtInPublicKey();
    // `$XDG_CACHE_HOME/Pallimor/Updates` (default `~/.cache/Pallimor/Updates`), private to the user.
    static std::filesystem::path standardStagingFolder();
};

} // namespace App
