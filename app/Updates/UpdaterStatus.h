#pragma once

// What the updater publishes, for the Settings window to show.

#include <optional>
#include <string>
#include <variant>

namespace App {

struct UpdaterStatus {
    // No newer version; `lastChecked` is display text ("just now", "today at 09:41").
    struct UpToDate {
        std::string version;
        std::string lastChecked;
        bool operator==(const UpToDate&) const = default;
    };
    // A newer version was found, or it is downloaded, verified and staged.
    struct Available {
        std::string newVersion;
        std::string currentVersion;
        std::string notes;
        bool operator==(const Available&) const = default;
    };
    // Being downloaded (0 to 1), or verified (1).
    struct Downloading {
        std::string version;
        double fraction = 0;
        bool operator==(const Downloading&) const = default;
    };
    // The updater could not start, or the check, download or verification failed or was refused.
    struct CheckFailed {
        std::string currentVersion;
        bool operator==(const CheckFailed&) const = default;
    };
    struct NoUpdaterConfigured {
        bool operator==(const NoUpdaterConfigured&) const = default;
    };

    std::variant<UpToDate, Available, Downloading, CheckFailed, NoUpdaterConfigured> value;

    static UpdaterStatus upToDate(std::string version, std::string lastChecked) {
        return {UpToDate{std::move(version), std::move(lastChecked)}};
    }
    static UpdaterStatus available(std::string newVersion, std::string currentVersion, std::string notes) {
        return {Available{std::move(newVersion), std::move(currentVersion), std::move(notes)}};
    }
    static UpdaterStatus downloading(std::string version, double fraction) {
        return {Downloading{std::move(version), fraction}};
    }
    static UpdaterStatus checkFailed(std::string currentVersion) { return {CheckFailed{std::move(currentVersion)}}; }
    static UpdaterStatus noUpdaterConfigured() { return {NoUpdaterConfigured{}}; }
    // "today at " and the current time in the user's short time format, for `lastChecked`.
    static std::string lastCheckedNow();

    template <typename Case>
    const Case* as() const {
        return std::get_if<Case>(&value);
    }

    // For `downloading`, the whole percentage and "%" ("25%"); none for any other status.
    std::optional<std::string> downloadPercentLabel() const;

    bool operator==(const UpdaterStatus&) const = default;
};

} // namespace App
