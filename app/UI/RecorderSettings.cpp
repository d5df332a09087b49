#include "app/UI/RecorderSettings.h"

#include <QSettings>

namespace App::RecorderSettings {
namespace {

std::optional<int> storedInteger(const QSettings& settings, const char* key) {
    QVariant value = settings.value(key);
    if (!value.isValid()) return std::nullopt;
    bool ok = false;
    int number = value.toInt(&ok);
    return ok ? std::optional<int>(number) : std::nullopt;
}

std::optional<std::string> storedText(const QSettings& settings, const char* key) {
    QVariant value = settings.value(key);
    if (value.typeId() != QMetaType::QString || value.toString().isEmpty()) return std::nullopt;
    return value.toString().toStdString();
}

bool storedBool(const QSettings& settings, const char* key, bool fallback) {
    QVariant value = settings.value(key);
    return value.isValid() ? value.toBool() : fallback;
}

} // namespace

bool countdownOn(const QSettings& settings) { return storedInteger(settings, "com.pallimor.pref.countdown") == 3; }

int frameRate(const QSettings& settings) {
    return storedInteger(settings, "com.pallimor.pref.frameRate") == 60 ? 60 : 30;
}

CaptureEngine::CaptureResolution resolution(const QSettings& settings) {
    return storedInteger(settings, "com.pallimor.pref.resolution") == 1080 ? CaptureEngine::CaptureResolution::p1080
                                                                           : CaptureEngine::CaptureResolution::native;
}

std::optional<std::string> defaultMicID(const QSettings& settings) {
    return storedText(settings, "com.pallimor.pref.defaultMicID");
}

std::optional<std::string> defaultCameraID(const QSettings& settings) {
    return storedText(settings, "com.pallimor.pref.defaultCameraID");
}

bool showCursor(const QSettings& settings) { return storedBool(settings, "com.pallimor.pref.showCursor", true); }

bool highlightClicks(const QSettings& settings) {
    return storedBool(settings, "com.pallimor.pref.highlightClicks", false);
}

} // namespace App::RecorderSettings
