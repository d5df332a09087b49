#pragma once

// Where the updater looks for updates and what it trusts.
//
// Both come from the user defaults, with values built into the program as their defaults (set when a release is
// built: `-DPALLIMOR_UPDATE_FEED_URL=https://…/appcast.xml -DPALLIMOR_UPDATE_PUBLIC_KEY=<base64>`). The key is a
// public key and no secret: keeping it in the defaults lets a test or a private build trust its own key. Without a
// feed there is nothing to check, and the program keeps an updater without engine.

#include "Platform/HttpClient.h"

#include <QSettings>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace App {

struct UpdaterConfiguration {
    static constexpr const char* feedURLKey = "com.pallimor.updater.feedURL";
    static constexpr const char* publicKeyKey = "com.pallimor.updater.publicKey";

    std::optional<std::string> feedURL; // none: no updater
    std::string publicKey;              // base64 Ed25519
    std::string currentVersion;
    std::filesystem::path stagingFolder;
    std::shared_ptr<const Platform::HttpClient> http = Platform::HttpClient::shared();

    // From the defaults, the built-in values where they hold no text; an empty feed text counts as none.
    static UpdaterConfiguration fromDefaults(const QSettings& defaults);

    static std::string builtInFeedURL();
    static std::string builtInPublicKey();
    // `$XDG_CACHE_HOME/Pallimor/Updates` (default `~/.cache/Pallimor/Updates`), private to the user.
    static std::filesystem::path standardStagingFolder();
};

} // namespace App
