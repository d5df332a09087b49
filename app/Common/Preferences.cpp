#include "app/Common/Preferences.h"

#include "app/Common/DefaultsReading.h"
#include "app/Common/RecordingsLocation.h"

namespace App {

namespace {

template <typename Pref>
Pref readPref(const QSettings& defaults, const char* key) {
    auto raw = readInteger(defaults, key);
    auto pref = raw ? fromRawValue<Pref>(*raw) : std::nullopt;
    return pref.value_or(allCases<Pref>().front());
}

template <typename Pref>
void writePref(QSettings& defaults, const char* key, Pref value) {
    defaults.setValue(QString::fromUtf8(key), static_cast<int>(value));
}

void writeBool(QSettings& defaults, const char* key, bool value) { defaults.setValue(QString::fromUtf8(key), value); }

std::optional<std::filesystem::path> storedFolder(const QSettings& defaults) {
    auto text = readText(defaults, Preferences::saveLocationKey);
    // An empty text names no folder; taken as a path it would be the working folder of whoever reads it.
    if (!text || text->empty()) return std::nullopt;
    return std::filesystem::absolute(*text);
}

} // namespace

Preferences::Preferences(std::shared_ptr<QSettings> defaults, QObject* parent)
    : QObject(parent), defaults_(std::move(defaults)), countdown_(countdown(*defaults_)),
      autoCopyLink_(readBool(*defaults_, autoCopyLinkKey).value_or(true)), saveLocation_(saveFolder(*defaults_)),
      resolution_(resolution(*defaults_)), frameRate_(frameRate(*defaults_)),
      defaultMicID_(readText(*defaults_, defaultMicIDKey)), defaultCameraID_(readText(*defaults_, defaultCameraIDKey)),
      showCursor_(readBool(*defaults_, showCursorKey).value_or(true)),
      highlightClicks_(readBool(*defaults_, highlightClicksKey).value_or(false)),
      autoCheckUpdates_(readBool(*defaults_, autoCheckUpdatesKey).value_or(true)),
      downloadUpdatesInBackground_(readBool(*defaults_, downloadUpdatesInBackgroundKey).value_or(true)) {}

void Preferences::setCountdown(CountdownPref value) {
    countdown_ = value;
    emit countdownChanged(value);
    writePref(*defaults_, countdownKey, value);
}

void Preferences::setAutoCopyLink(bool value) {
    autoCopyLink_ = value;
    emit autoCopyLinkChanged(value);
    writeBool(*defaults_, autoCopyLinkKey, value);
}

void Preferences::setSaveLocation(const std::filesystem::path& folder) {
    saveLocation_ = folder;
    emit saveLocationChanged(folder);
    defaults_->setValue(QString::fromUtf8(saveLocationKey), QString::fromStdString(folder.string()));
}

void Preferences::setResolution(ResolutionPref value) {
    resolution_ = value;
    emit resolutionChanged(value);
    writePref(*defaults_, resolutionKey, value);
}

void Preferences::setFrameRate(FrameRatePref value) {
    frameRate_ = value;
    emit frameRateChanged(value);
    writePref(*defaults_, frameRateKey, value);
}

void Preferences::setDefaultMicID(const std::optional<std::string>& value) {
    defaultMicID_ = value;
    emit defaultMicIDChanged(value);
    writeOptionalText(defaultMicIDKey, value);
}

void Preferences::setDefaultCameraID(const std::optional<std::string>& value) {
    defaultCameraID_ = value;
    emit defaultCameraIDChanged(value);
    writeOptionalText(defaultCameraIDKey, value);
}

void Preferences::setShowCursor(bool value) {
    showCursor_ = value;
    emit showCursorChanged(value);
    writeBool(*defaults_, showCursorKey, value);
}

void Preferences::setHighlightClicks(bool value) {
    highlightClicks_ = value;
    emit highlightClicksChanged(value);
    writeBool(*defaults_, highlightClicksKey, value);
}

void Preferences::setAutoCheckUpdates(bool value) {
    autoCheckUpdates_ = value;
    emit autoCheckUpdatesChanged(value);
    writeBool(*defaults_, autoCheckUpdatesKey, value);
}

void Preferences::setDownloadUpdatesInBackground(bool value) {
    downloadUpdatesInBackground_ = value;
    emit downloadUpdatesInBackgroundChanged(value);
    writeBool(*defaults_, downloadUpdatesInBackgroundKey, value);
}

void Preferences::writeOptionalText(const char* key, const std::optional<std::string>& value) {
    if (value) {
        defaults_->setValue(QString::fromUtf8(key), QString::fromStdString(*value));
    } else {
        defaults_->remove(QString::fromUtf8(key));
    }
}

CountdownPref Preferences::countdown(const QSettings& defaults) {
    return readPref<CountdownPref>(defaults, countdownKey);
}

ResolutionPref Preferences::resolution(const QSettings& defaults) {
    return readPref<ResolutionPref>(defaults, resolutionKey);
}

FrameRatePref Preferences::frameRate(const QSettings& defaults) {
    return readPref<FrameRatePref>(defaults, frameRateKey);
}

std::optional<std::string> Preferences::defaultMicID(const QSettings& defaults) {
    auto text = readText(defaults, defaultMicIDKey);
    if (!text || text->empty()) return std::nullopt;
    return text;
}

std::filesystem::path Preferences::saveFolder(const QSettings& defaults) {
    return storedFolder(defaults).value_or(RecordingsLocation::directory());
}

} // namespace App
