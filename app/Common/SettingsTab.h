#pragma once

#include <array>
#include <optional>
#include <string>

namespace App {

// The tabs of the Settings window, in its order.
enum class SettingsTab { general, recording, account, storage, updates };

inline constexpr std::array<SettingsTab, 5> allSettingsTabs = {
    SettingsTab::general, SettingsTab::recording, SettingsTab::account, SettingsTab::storage, SettingsTab::updates};

// "general", "recording", ...: the tab's identity.
std::string tabRawValue(SettingsTab tab);
// Exactly the five raw values, case-sensitive; none for anything else.
std::optional<SettingsTab> settingsTab(const std::string& rawValue);
// "General", "Recording", ...: the tab bar's title.
const char* tabTitle(SettingsTab tab);
// The tab bar's symbol, by the name the symbol table knows it by ("gearshape", ...).
const char* tabSymbol(SettingsTab tab);

} // namespace App
