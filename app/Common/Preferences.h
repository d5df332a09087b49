#pragma once

// The user's eleven settings over the user defaults.
//
// A store reads every setting once when it is made and publishes its own assignments; each assignment is
// written straight through to the defaults, so a store made later, or a static reader, sees it. Stores over the
// same defaults do not tell each other of changes. A setting that is never assigned is never written: a fresh
// installation keeps its keys absent and every reader uses the defaults below.
//
// Stored values are read leniently, since the file can be edited by hand and its INI form keeps no types: an
// enum setting takes its first case for any integer it does not list and for anything that is no integer; a
// Bool setting takes its default for anything that is no Bool ("true"/"false" in the file); the folder and the
// ids count as absent when the store cannot give them as text.
//
// Main thread only: stores, their observers and the static readers.

#include <QObject>
#include <QSettings>

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace App {

enum class CountdownPref { off = 0, threeSeconds = 3 };
enum class ResolutionPref { native = 0, p1080 = 1080 };
enum class FrameRatePref { fps30 = 30, fps60 = 60 };

// Every case of a setting enum, in order; the first is what any unlisted stored value reads as.
template <typename Pref>
constexpr auto allCases();
template <>
constexpr auto allCases<CountdownPref>() {
    return std::array{CountdownPref::off, CountdownPref::threeSeconds};
}
template <>
constexpr auto allCases<ResolutionPref>() {
    return std::array{ResolutionPref::native, ResolutionPref::p1080};
}
template <>
constexpr auto allCases<FrameRatePref>() {
    return std::array{FrameRatePref::fps30, FrameRatePref::fps60};
}

// The case with exactly that raw value; nothing for any other.
template <typename Pref>
constexpr std::optional<Pref> fromRawValue(long long raw) {
    for (auto pref : allCases<Pref>()) {
        if (static_cast<long long>(pref) == raw) return pref;
    }
    return std::nullopt;
}

class Preferences : public QObject {
    Q_OBJECT

public:
    static constexpr const char* countdownKey = "com.pallimor.pref.countdown";
    static constexpr const char* autoCopyLinkKey = "com.pallimor.pref.autoCopyLink";
    static constexpr const char* saveLocationKey = "com.pallimor.pref.saveLocation";
    static constexpr const char* resolutionKey = "com.pallimor.pref.resolution";
    static constexpr const char* frameRateKey = "com.pallimor.pref.frameRate";
    static constexpr const char* defaultMicIDKey = "com.pallimor.pref.defaultMicID";
    static constexpr const char* defaultCameraIDKey = "com.pallimor.pref.defaultCameraID";
    static constexpr const char* showCursorKey = "com.pallimor.pref.showCursor";
    static constexpr const char* highlightClicksKey = "com.pallimor.pref.highlightClicks";
    static constexpr const char* autoCheckUpdatesKey = "com.pallimor.pref.autoCheckUpdates";
    static constexpr const char* downloadUpdatesInBackgroundKey = "com.pallimor.pref.downloadUpdatesInBackground";

    // Reads the eleven settings; writes nothing.
    explicit Preferences(std::shared_ptr<QSettings> defaults, QObject* parent = nullptr);

    const std::shared_ptr<QSettings>& defaults() const { return defaults_; }

    CountdownPref countdown() const { return countdown_; }
    bool autoCopyLink() const { return autoCopyLink_; }
    // The stored folder, or the default recordings folder when none is stored.
    const std::filesystem::path& saveLocation() const { return saveLocation_; }
    ResolutionPref resolution() const { return resolution_; }
    FrameRatePref frameRate() const { return frameRate_; }
    const std::optional<std::string>& defaultMicID() const { return defaultMicID_; }
    const std::optional<std::string>& defaultCameraID() const { return defaultCameraID_; }
    bool showCursor() const { return showCursor_; }
    bool highlightClicks() const { return highlightClicks_; }
    bool autoCheckUpdates() const { return autoCheckUpdates_; }
    bool downloadUpdatesInBackground() const { return downloadUpdatesInBackground_; }

    // Each publishes the new value, then writes it under its key (an id set to none removes its key).
    void setCountdown(CountdownPref value);
    void setAutoCopyLink(bool value);
    void setSaveLocation(const std::filesystem::path& folder);
    void setResolution(ResolutionPref value);
    void setFrameRate(FrameRatePref value);
    void setDefaultMicID(const std::optional<std::string>& value);
    void setDefaultCameraID(const std::optional<std::string>& value);
    void setShowCursor(bool value);
    void setHighlightClicks(bool value);
    void setAutoCheckUpdates(bool value);
    void setDownloadUpdatesInBackground(bool value);

    // Straight from the defaults, for what a take needs at its start whatever store changed it last.
    static CountdownPref countdown(const QSettings& defaults);
    static ResolutionPref resolution(const QSettings& defaults);
    static FrameRatePref frameRate(const QSettings& defaults);
    // None when the key is absent, holds no text, or holds the empty text.
    static std::optional<std::string> defaultMicID(const QSettings& defaults);
    // The folder takes are saved in: the stored folder, else the default recordings folder.
    static std::filesystem::path saveFolder(const QSettings& defaults);

signals:
    void countdownChanged(App::CountdownPref value);
    void autoCopyLinkChanged(bool value);
    void saveLocationChanged(const std::filesystem::path& folder);
    void resolutionChanged(App::ResolutionPref value);
    void frameRateChanged(App::FrameRatePref value);
    void defaultMicIDChanged(const std::optional<std::string>& value);
    void defaultCameraIDChanged(const std::optional<std::string>& value);
    void showCursorChanged(bool value);
    void highlightClicksChanged(bool value);
    void autoCheckUpdatesChanged(bool value);
    void downloadUpdatesInBackgroundChanged(bool value);

private:
    void writeOptionalText(const char* key, const std::optional<std::string>& value);

    std::shared_ptr<QSettings> defaults_;
    CountdownPref countdown_;
    bool autoCopyLink_;
    std::filesystem::path saveLocation_;
    ResolutionPref resolution_;
    FrameRatePref frameRate_;
    std::optional<std::string> defaultMicID_;
    std::optional<std::string> defaultCameraID_;
    bool showCursor_;
    bool highlightClicks_;
    bool autoCheckUpdates_;
    bool downloadUpdatesInBackground_;
};

} // namespace App
