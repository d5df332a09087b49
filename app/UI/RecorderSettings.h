#pragma once

// The settings a take reads from the user's defaults at the moment it starts, under their "com.pallimor.pref."
// keys. A stored number may come back as text (the settings file keeps no types), so "3" counts as 3.

#include "CaptureEngine/CaptureResolution.h"

#include <optional>
#include <string>

class QSettings;

namespace App::RecorderSettings {

// The countdown is on only for the stored number 3.
bool countdownOn(const QSettings& settings);
// 60 for the stored number 60, else 30.
int frameRate(const QSettings& settings);
// `p1080` for the stored number 1080, else `native`.
CaptureEngine::CaptureResolution resolution(const QSettings& settings);
// The stored text; nothing when absent or empty.
std::optional<std::string> defaultMicID(const QSettings& settings);
std::optional<std::string> defaultCameraID(const QSettings& settings);
bool showCursor(const QSettings& settings);      // true unless stored false
bool highlightClicks(const QSettings& settings); // false unless stored true

} // namespace App::RecorderSettings
