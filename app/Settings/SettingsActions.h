#pragma once

// The callbacks through which the Settings window's controls reach their owner. Each does nothing until set, so
// `SettingsActions()` makes a window whose buttons change nothing (the render mode's). Main thread.

#include "app/Common/SettingsTab.h"

#include <QKeySequence>

#include <functional>
#include <optional>
#include <string>

namespace App {

struct SettingsActions {
    std::function<void()> changeSaveLocation = [] {};
    std::function<void()> revealRecordings = [] {};
    std::function<void()> confirmClearOld = [] {};
    std::function<void()> signInForAutoCopy = [] {};
    // The shortcut recorder stored a new record shortcut (none: cleared); the value is already stored.
    std::function<void(std::optional<QKeySequence>)> shortcutChanged = [](std::optional<QKeySequence>) {};
    std::function<void()> applySuggestedCombo = [] {};
    std::function<void()> signOut = [] {};
    std::function<void()> signInWithGoogle = [] {};
    std::function<void(SettingsTab)> onSelectTab = [](SettingsTab) {};
    std::function<void()> checkForUpdates = [] {};
    std::function<void()> installOnQuit = [] {};
    std::function<void()> retryUpdateCheck = [] {};
    std::function<void()> pickSource = [] {};
    std::function<void(std::optional<std::string>)> selectMic = [](std::optional<std::string>) {};
    std::function<void()> pickCamera = [] {};
    std::function<void(std::optional<std::string>)> selectCamera = [](std::optional<std::string>) {};
    // Turns the launch-at-login switch; the window shows the new position at once whatever the result.
    std::function<void(bool)> setLaunchAtLogin = [](bool) {};
};

} // namespace App
