#include "app/Updates/UpdaterConfiguration.h"

#include "app/Common/AppLog.h"
#include "app/Updates/AppVersion.h"

#include "Platform/files/FileReading.h"
#include "Platform/files/UserCacheFolder.h"

#include <sys/stat.h>

#include <sstream>

#ifndef PALLIMOR_UPDATE_FEED_URL
#define PALLIMOR_UPDATE_FEED_URL ""
#endif
#ifndef PALLIMOR_UPDATE_PUBLIC_KEY
#define PALLIMOR_UPDATE_PUBLIC_KEY ""
#endif

namespace App {

namespace {

// A configuration file is a few lines.
constexpr std::size_t systemFileSizeLimit = 16 * 1024;

// Why an entry may not decide what the updater trusts; empty when root alone can have put it there.
std::string distrustOf(const std::filesystem::path& path, bool folder) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return "cannot be examined";
    if (folder ? !S_ISDIR(info.st_mode) : !S_ISREG(info.st_mode)) return folder ? "not a folder" : "not a regular file";
    if (info.st_uid != 0) return "not owned by root";
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) return "writable by others than root";
    return {};
}

std::string trimmedConfigText(std::string text) {
    const char* space = " \t\r";
    text.erase(0, text.find_first_not_of(space));
    text.erase(text.find_last_not_of(space) + 1);
    return text;
}

} // namespace

UpdaterConfiguration UpdaterConfiguration::standard(const std::filesystem::path& systemFile) {
    auto system = readSystemFile(systemFile);
    UpdaterConfiguration configuration;
    auto feed = system.feedURL.value_or(builtInFeedURL());
    if (!feed.empty()) configuration.feedURL = feed;
    configuration.publicKey = system.publicKey.value_or(builtInPublicKey());
    configuration.currentVersion = appVersion();
    configuration.stagingFolder = standardStagingFolder();
    return configuration;
}

UpdaterConfiguration::SystemOverride UpdaterConfiguration::readSystemFile(const std::filesystem::path& systemFile) {
    SystemOverride found;
    struct stat info {};
    if (::lstat(systemFile.c_str(), &info) != 0) return found; // the usual case: no override
    std::string reason = distrustOf(systemFile.parent_path(), true);
    if (reason.empty()) reason = distrustOf(systemFile, false);
    if (!reason.empty()) {
        qCWarning(appUpdatesLog, "the updater's system file %s is ignored: %s", systemFile.c_str(), reason.c_str());
        return found;
    }
    std::string text;
    try {
        text = Platform::readRegularFile(systemFile, Platform::LinkPolicy::refuse, systemFileSizeLimit);
    } catch (const std::exception& error) {
        qCWarning(appUpdatesLog, "the updater's system file is ignored: %s", error.what());
        return found;
    }
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        line = trimmedConfigText(line);
        auto equals = line.find('=');
        if (line.empty() || line.front() == '#' || equals == std::string::npos) continue;
        std::string key = trimmedConfigText(line.substr(0, equals));
        std::string value = trimmedConfigText(line.substr(equals + 1));
        if (key == "feedURL") found.feedURL = value;
        if (key == "publicKey") found.publicKey = value;
    }
    return found;
}

std::filesystem::path UpdaterConfiguration::standardSystemFile() { return "/etc/pallimor/updater.conf"; }

std::string UpdaterConfiguration::builtInFeedURL() { return PALLIMOR_UPDATE_FEED_URL; }

std::string UpdaterConfiguration::builtInPublicKey() { return PALLIMOR_UPDATE_PUBLIC_KEY; }

std::filesystem::path UpdaterConfiguration::standardStagingFolder() {
    return Platform::userCacheFolder() / "Pallimor" / "Updates";
}

} // namespace App
