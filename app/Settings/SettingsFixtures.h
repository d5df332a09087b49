#pragma once

// The fixed states the Settings render mode draws: one sample `SettingsData` changed a little per fixture, each
// with the tab to show and whether the confirmation for clearing old recordings is open.

#include "app/Common/PMPalette.h"
#include "app/Common/Preferences.h"
#include "app/Common/SettingsTab.h"
#include "app/Settings/SettingsData.h"

#include <string>
#include <vector>

class QWidget;

namespace App {

struct SettingsFixture {
    std::string name; // part of the file name
    SettingsTab tab;
    SettingsData data;
    bool confirm = false;

    bool operator==(const SettingsFixture&) const = default;
};

namespace SettingsFixtures {

// The seventeen fixtures, in order; built anew on each call.
std::vector<SettingsFixture> all();
// The window's view of a fixture, still (no menus, no recorder, no scrolling) and doing nothing when pressed.
QWidget* view(Preferences& pref, const SettingsFixture& fixture, ColorScheme scheme, bool launchAtLogin);

} // namespace SettingsFixtures
} // namespace App
