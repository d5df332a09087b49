#include "app/Updates/UpdaterConfiguration.h"

#include "app/Common/DefaultsReading.h"
#include "app/Updates/Updater.h"

#include <QDir>

#include <cstdlib>

#ifndef PALLIMOR_UPDATE_FEED_URL
#define PALLIMOR_UPDATE_FEED_URL ""
#endif
#ifndef PALLIMOR_UPDATE_PUBLIC_KEY
#define PALLIMOR_UPDATE_PUBLIC_KEY ""
#endif

namespace App {

UpdaterConfiguration UpdaterConfiguration::fromDefaults(const QSettings& defaults) {
    UpdaterConfiguration configuration;
    auto feed = readText(defaults, feedURLKey).value_or(builtInFeedURL());
    if (!feed.empty()) configuration.feedURL = feed;
    configuration.publicKey = readText(defaults, publicKeyKey).value_or(builtInPublicKey());
    configuration.currentVersion = Updater::appVersion();
    configuration.stagingFolder = standardStagingFolder();
    return configuration;
}

std::string UpdaterConfiguration::builtInFeedURL() { return PALLIMOR_UPDATE_FEED_URL; }

std::string UpdaterConfiguration::builtInPublicKey() { return PALLIMOR_UPDATE_PUBLIC_KEY; }

std::filesystem::path UpdaterConfiguration::standardStagingFolder() {
    // Relative values are invalid by the XDG rules and are ignored like an unset variable.
    const char* cache = std::getenv("XDG_CACHE_HOME");
    std::filesystem::path base = cache != nullptr && std::filesystem::path(cache).is_absolute()
                                     ? std::filesystem::path(cache)
                                     : std::filesystem::path(QDir::homePath().toStdString()) / ".cache";
    return base / "Pallimor" / "Updates";
}

} // namespace App
