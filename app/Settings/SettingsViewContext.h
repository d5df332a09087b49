#pragma once

// What every tab of the Settings window is built from: the palette of the appearance, the observed preferences,
// the value state, the callbacks, and the few view states the root keeps (launch at login, the confirmation).

#include "app/Common/PMPalette.h"
#include "app/Common/Preferences.h"
#include "app/Settings/SettingsActions.h"
#include "app/Settings/SettingsData.h"

#include <functional>

namespace App {

class GlobalShortcuts;

struct SettingsViewContext {
    const PMPalette& palette;
    Preferences& pref;
    const SettingsData& data;
    const SettingsActions& actions;
    // True in the window; false when the view is drawn to an image (still stand-ins for menus and the recorder).
    bool liveRecorder;
    bool launchAtLogin;
    // The store the live shortcut recorder writes to; null when drawn to an image.
    GlobalShortcuts* shortcuts;
    // Opens the confirmation for clearing old recordings.
    std::function<void()> askConfirm;
    // Sets the root's launch-at-login state, then calls the action.
    std::function<void(bool)> setLaunchAtLogin;
};

} // namespace App
