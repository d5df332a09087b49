#include "app/Settings/SettingsView.h"
#include "app/Settings/SettingsWindowController.h"
#include "app/System/MicLevelMonitor.h"
#include "app/Updates/Updater.h"
#include "tests/support/BlockOn.h"

#include "tests/support/PulseTestSource.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/TempDir.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <set>

namespace {

namespace fs = std::filesystem;
using TestSupport::pumpUntil;

QString signalText(const App::SettingsWindowController& controller) {
    if (controller.view() == nullptr) return {};
    auto* text = controller.view()->findChild<QLabel*>(QStringLiteral("micSignalText"));
    return text != nullptr ? text->text() : QString();
}

// The Recording tab's meter follows the preferred microphone while the tab is on screen: it moves with the test
// microphone's tone, stands still at nothing once that microphone is muted ("Receiving audio" goes with it), and
// stops listening when another tab shows or the window closes.
TEST(SettingsMicEnv, TheMeterFollowsTheMicrophoneWhileTheRecordingTabShows) {
    TestSupport::TempDir temp;
    TestSupport::PulseTestSource microphone;
    auto defaults =
        std::make_shared<QSettings>(QString::fromStdString((temp / "defaults.conf").string()), QSettings::IniFormat);
    App::SettingsWindowController::Environment environment;
    environment.defaults = defaults;
    environment.projectsDirectory = temp / "projects";
    environment.home = temp.path();
    environment.signedIn = [] { return false; };
    environment.fillDevices = [](App::SettingsData& data) {
        data.micHasInput = true;
        data.micLevel = 0;
    };
    environment.freeBytes = [](const fs::path&) { return std::optional<int64_t>(); };
    environment.launchesAtLogin = [] { return false; };
    environment.now = [] { return std::chrono::system_clock::now(); };
    environment.listensToMicrophone = true;
    App::Updater updater(App::UpdaterStatus::noUpdaterConfigured());
    App::SettingsWindowController controller(updater, environment);
    controller.pref().setDefaultMicID(microphone.id());

    TestSupport::blockOn(controller.rebuild(App::SettingsTab::general));
    controller.window()->show();
    EXPECT_EQ(controller.micMonitor(), nullptr) << "the General tab does not listen";

    controller.view()->selectTab(App::SettingsTab::recording);
    ASSERT_NE(controller.micMonitor(), nullptr);
    App::MicLevelMonitor& monitor = *controller.micMonitor();
    std::set<double> levels;
    int heard = 0;    // levels that light the meter
    QObject watching; // goes before the levels it fills: the controller's end still moves the meter
    QObject::connect(&monitor, &App::MicLevelMonitor::changed, &watching, [&] {
        levels.insert(monitor.level());
        if (monitor.level() > 0) ++heard;
    });
    // The tone is louder than the meter's top (-10 dBFS): a meter that follows it stays full, level after level.
    ASSERT_TRUE(pumpUntil([&] { return heard >= 3 && signalText(controller) == "Receiving audio"; }, 30'000))
        << "levels heard: " << heard;
    EXPECT_EQ(monitor.selectedDeviceID(), microphone.id());

    TestSupport::pactl({"set-source-mute", microphone.id(), "1"});
    ASSERT_TRUE(pumpUntil([&] { return monitor.level() == 0; }, 30'000)) << monitor.level();
    ASSERT_TRUE(pumpUntil([&] { return signalText(controller) == "No sound from this microphone"; }));
    levels.clear();
    pumpUntil([] { return false; }, 500); // a muted microphone keeps the meter at nothing
    EXPECT_TRUE(levels.empty() || *levels.rbegin() == 0) << *levels.rbegin();
    EXPECT_EQ(signalText(controller), "No sound from this microphone");

    controller.view()->selectTab(App::SettingsTab::general);
    EXPECT_FALSE(monitor.running());
    controller.view()->selectTab(App::SettingsTab::recording);
    EXPECT_TRUE(monitor.running());
    controller.window()->hide();
    EXPECT_FALSE(monitor.running());
}

} // namespace
