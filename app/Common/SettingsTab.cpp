#include "app/Common/SettingsTab.h"

namespace App {

namespace {

struct SettingsTabFacts {
    const char* raw;
    const char* title;
    const char* symbol;
};

const SettingsTabFacts& settingsTabFacts(SettingsTab tab) {
    static const SettingsTabFacts table[] = {
        {"general", "General", "gearshape"},
        {"recording", "Recording", "record.circle"},
        {"account", "Account", "person.crop.circle"},
        {"storage", "Storage", "externaldrive"},
        {"updates", "Updates", "arrow.triangle.2.circlepath"},
    };
    return table[static_cast<int>(tab)];
}

} // namespace

std::string tabRawValue(SettingsTab tab) { return settingsTabFacts(tab).raw; }

std::optional<SettingsTab> settingsTab(const std::string& rawValue) {
    for (SettingsTab tab : allSettingsTabs)
        if (rawValue == settingsTabFacts(tab).raw) return tab;
    return std::nullopt;
}

const char* tabTitle(SettingsTab tab) { return settingsTabFacts(tab).title; }

const char* tabSymbol(SettingsTab tab) { return settingsTabFacts(tab).symbol; }

} // namespace App
