#include "app/Modes/SettingsRenderCLI.h"

#include "Platform/desktop/AutostartEntry.h"
#include "Platform/foundation/TextFormat.h"
#include "app/Modes/DeveloperMode.h"
#include "app/Modes/WindowRenderMode.h"
#include "app/Settings/SettingsFixtures.h"
#include "app/System/LaunchAtLogin.h"

#include <QTemporaryDir>
#include <QWidget>

#include <memory>

namespace App {

bool SettingsRenderCLI::shouldRun(const std::vector<std::string>& arguments) { return claimsWord(arguments, word); }

int SettingsRenderCLI::run(const std::vector<std::string>& arguments) {
    // A store of its own in a folder that goes with the run: every image shows the preferences' defaults, and the
    // user's own are neither read nor changed.
    QTemporaryDir scratch;
    auto defaults = std::make_shared<QSettings>(
        scratch.filePath(
            QStringLiteral("settings-render-%1.conf").arg(QString::fromStdString(Platform::newUuidString()))),
        QSettings::IniFormat);
    Preferences pref(defaults);
    bool launchAtLogin = Platform::isAutostartEnabled(LaunchAtLogin::standardEntry().file);
    std::vector<WindowRenderMode::Fixture> fixtures;
    for (SettingsFixture fixture : SettingsFixtures::all()) {
        std::string name = fixture.name;
        fixtures.push_back({name, [&pref, fixture, launchAtLogin](ColorScheme scheme) {
                                return std::unique_ptr<QWidget>(
                                    SettingsFixtures::view(pref, fixture, scheme, launchAtLogin));
                            }});
    }
    WindowRenderMode mode{
        "settings", WindowRenderMode::Layout::fixedWidth(600, QColor(199, 196, 190), WindowRenderMode::darkBackdrop())};
    return mode.run(arguments, defaultFolder, fixtures);
}

} // namespace App
