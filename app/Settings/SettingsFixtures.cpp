#include "app/Settings/SettingsFixtures.h"

#include "app/Settings/SettingsView.h"

namespace App::SettingsFixtures {

namespace {

SettingsFixture fixtureOf(std::string name, SettingsTab tab, const SettingsData& base,
                          const std::function<void(SettingsData&)>& change = {}, bool confirm = false) {
    SettingsData data = base;
    if (change) change(data);
    return {std::move(name), tab, std::move(data), confirm};
}

void signOut(SettingsData& data) { data.signedIn = false; }

void blocked(SettingsData& data) {
    data.diskHealth = DiskHealth::blocked;
    data.diskFreeLabel = "2.1 GB free";
    data.diskUsedFraction = 0.98;
}

} // namespace

std::vector<SettingsFixture> all() {
    const SettingsData base; // the sample state
    return {
        fixtureOf("general", SettingsTab::general, base),
        fixtureOf("general-shortcut-conflict", SettingsTab::general, base,
                  [](SettingsData& data) {
                      data.shortcutText = "Not set";
                      data.shortcutConflict = true;
                  }),
        fixtureOf("general-local", SettingsTab::general, base, signOut),
        fixtureOf("recording", SettingsTab::recording, base),
        fixtureOf("recording-no-input", SettingsTab::recording, base,
                  [](SettingsData& data) { data.micHasInput = false; }),
        fixtureOf("account-local", SettingsTab::account, base, signOut),
        fixtureOf("storage-healthy", SettingsTab::storage, base),
        fixtureOf("storage-low", SettingsTab::storage, base,
                  [](SettingsData& data) {
                      data.diskHealth = DiskHealth::low;
                      data.diskFreeLabel = "11 GB free";
                      data.diskUsedFraction = 0.9;
                  }),
        fixtureOf("storage-blocked", SettingsTab::storage, base, blocked),
        fixtureOf("storage-confirm-clear", SettingsTab::storage, base, {}, true),
        fixtureOf("storage-local-healthy", SettingsTab::storage, base, signOut),
        fixtureOf("storage-local-blocked", SettingsTab::storage, base,
                  [](SettingsData& data) {
                      signOut(data);
                      blocked(data);
                  }),
        fixtureOf("storage-confirm-local", SettingsTab::storage, base, signOut, true),
        fixtureOf("updates", SettingsTab::updates, base),
        fixtureOf("updates-available", SettingsTab::updates, base,
                  [](SettingsData& data) {
                      data.updateStatus = UpdaterStatus::available("1.5.0", "1.4.0", "faster exports, retina trimming");
                  }),
        fixtureOf("updates-downloading", SettingsTab::updates, base,
                  [](SettingsData& data) { data.updateStatus = UpdaterStatus::downloading("1.5.0", 0.62); }),
        fixtureOf("updates-failed", SettingsTab::updates, base,
                  [](SettingsData& data) { data.updateStatus = UpdaterStatus::checkFailed("1.4.0"); }),
    };
}

QWidget* view(Preferences& pref, const SettingsFixture& fixture, ColorScheme scheme, bool launchAtLogin) {
    SettingsView::Config config;
    config.pref = &pref;
    config.data = fixture.data;
    config.liveRecorder = false;
    config.tab = fixture.tab;
    config.launchAtLogin = launchAtLogin;
    config.showConfirm = fixture.confirm;
    config.scheme = scheme;
    return new SettingsView(std::move(config));
}

} // namespace App::SettingsFixtures
