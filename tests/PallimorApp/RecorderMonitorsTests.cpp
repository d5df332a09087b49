#include "app/System/DiskSpaceMonitor.h"
#include "app/System/MicLevelMonitor.h"
#include "app/System/PermissionsService.h"
#include "app/System/RecordShortcut.h"
#include "app/System/SourceEnumerator.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>

namespace {

using App::DiskHealth;
using App::DiskStatus;
using App::MicLevelMonitor;

TEST(DiskSpaceVerdicts, BoundariesDifferBetweenThePopoverAndSettings) {
    const std::tuple<int64_t, DiskStatus, DiskHealth> cases[] = {
        {5'000'000'001, DiskStatus::ok, DiskHealth::healthy},      {5'000'000'000, DiskStatus::ok, DiskHealth::low},
        {4'999'999'999, DiskStatus::warn, DiskHealth::low},        {2'000'000'000, DiskStatus::warn, DiskHealth::low},
        {1'999'999'999, DiskStatus::blocked, DiskHealth::blocked},
    };
    for (const auto& [bytes, status, health] : cases) {
        EXPECT_EQ(App::diskStatus(bytes), status) << bytes;
        EXPECT_EQ(App::diskHealth(bytes), health) << bytes;
    }
}

TEST(DiskSpaceMonitor, MeasuresAFolderNotMadeYetOnItsParentsVolume) {
    TestSupport::TempDir folder;
    const int64_t parent = App::DiskSpaceMonitor::availableBytes(folder.path());
    const int64_t missing = App::DiskSpaceMonitor::availableBytes(folder / "not" / "yet");
    EXPECT_GT(missing, 0);
    EXPECT_LT(missing, std::numeric_limits<int64_t>::max());
    EXPECT_NEAR(double(missing), double(parent), 100e6);
}

TEST(DiskSpaceMonitor, AnInjectedValueHoldsAndRepeatedStartsAndStopsAreHarmless) {
    App::DiskSpaceMonitor monitor("/", 1'500'000'000);
    EXPECT_EQ(monitor.freeBytes(), 1'500'000'000);
    EXPECT_EQ(monitor.status(), DiskStatus::blocked);
    int published = 0;
    QObject::connect(&monitor, &App::DiskSpaceMonitor::changed, [&] { ++published; });
    monitor.start();
    monitor.start();
    EXPECT_TRUE(monitor.isRunning());
    EXPECT_EQ(published, 2); // every measurement publishes, also when nothing changed
    monitor.stop();
    monitor.stop();
    EXPECT_FALSE(monitor.isRunning());
    EXPECT_EQ(monitor.status(), DiskStatus::blocked);
}

TEST(MicLevel, PeaksBecomeLevelsInDecibels) {
    auto ofInt16 = [](std::vector<int16_t> samples) {
        return Platform::AudioBuffer::ofInt16(std::move(samples), 1, 48000, {});
    };
    auto ofFloat = [](std::vector<float> samples) {
        return Platform::AudioBuffer::ofFloat(std::move(samples), 1, 48000, {});
    };
    EXPECT_DOUBLE_EQ(MicLevelMonitor::peakAmplitude(ofInt16({0, -16384, 100})), 0.5);
    EXPECT_DOUBLE_EQ(MicLevelMonitor::peakAmplitude(ofInt16({-32768})), 1.0);
    EXPECT_FLOAT_EQ(float(MicLevelMonitor::peakAmplitude(ofFloat({0.01f, std::nanf(""), -0.005f}))), 0.01f);
    EXPECT_EQ(MicLevelMonitor::peakAmplitude(Platform::AudioBuffer()), 0);

    EXPECT_EQ(MicLevelMonitor::targetLevel(0.5), 1.0);
    EXPECT_NEAR(MicLevelMonitor::targetLevel(0.01), 1.0 / 7, 1e-12);
    EXPECT_EQ(MicLevelMonitor::targetLevel(0.001), 0.0);
    EXPECT_EQ(MicLevelMonitor::targetLevel(0), 0.0);
    // Rises at once, falls back smoothly.
    EXPECT_EQ(MicLevelMonitor::smoothed(0.2, 0.9), 0.9);
    EXPECT_NEAR(MicLevelMonitor::smoothed(0.5, 0), 0.41, 1e-12);
    // Silence ends at nothing, in a few dozen buffers rather than never.
    double level = 1;
    int buffers = 0;
    while (level > 0 && buffers < 100) {
        level = MicLevelMonitor::smoothed(level, 0);
        ++buffers;
    }
    EXPECT_EQ(level, 0.0);
    EXPECT_EQ(MicLevelMonitor::smoothed(0.011, 0.005), 0.0) << "a target under the floor ends the fall too";
}

TEST(MicLevelMonitor, StoppingAStoppedMonitorChangesNothing) {
    MicLevelMonitor monitor;
    int published = 0;
    QObject::connect(&monitor, &MicLevelMonitor::changed, [&] { ++published; });
    monitor.stop();
    monitor.stop();
    EXPECT_EQ(published, 0);
    EXPECT_EQ(monitor.deviceName(), "Default Microphone");
}

class TakenShortcuts : public App::ShortcutAvailability {
public:
    explicit TakenShortcuts(std::vector<QKeySequence> taken) : taken_(std::move(taken)) {}
    bool isTaken(const QKeySequence& shortcut) const override {
        ++asked;
        return std::find(taken_.begin(), taken_.end(), shortcut) != taken_.end();
    }
    mutable int asked = 0;

private:
    std::vector<QKeySequence> taken_;
};

TEST(RecordShortcut, SuggestsTheFirstFreeAlternative) {
    const auto& candidates = App::RecordShortcut::suggestionCandidates();
    EXPECT_EQ(App::RecordShortcut::defaultShortcut(), QKeySequence("Ctrl+Shift+R"));
    EXPECT_EQ(App::RecordShortcut::suggestFree(TakenShortcuts({})), QKeySequence("Ctrl+Shift+5"));
    TakenShortcuts fourTaken({candidates.begin(), candidates.begin() + 4});
    EXPECT_EQ(App::RecordShortcut::suggestFree(fourTaken), QKeySequence("Ctrl+Alt+R"));
    EXPECT_EQ(fourTaken.asked, 5);
    EXPECT_FALSE(App::RecordShortcut::suggestFree(TakenShortcuts(candidates)));
}

// The popover's window list: what a user could mean to record, by application name, never this application's own
// windows, at most 24.
TEST(SourceEnumerator, SelectsTheWindowsWorthRecording) {
    const uint32_t own = 4242;
    auto window = [](uint32_t id, std::string title, std::string owner, std::optional<uint32_t> pid = 7,
                     double width = 800, double height = 600, bool onScreen = true) {
        return Platform::WindowInfo{id, std::move(title), std::move(owner), pid, {10, 10, width, height}, onScreen};
    };
    const std::vector<Platform::WindowInfo> listed = {
        window(1, "Notes", "zed"),
        window(2, "", "gedit"),                           // untitled
        window(3, "Inbox", ""),                           // no application
        window(4, "Hidden", "files", 7, 800, 600, false), // not on screen
        window(5, "Tooltip", "files", 7, 79, 600),        // too narrow
        window(6, "Strip", "files", 7, 800, 79),          // too low
        window(7, "Pallimor", "pallimor", own),           // this application
        window(8, "Terminal", "Alacritty", std::nullopt), // no pid: kept
        window(9, "Home", "files"),
        window(10, "Square", "Firefox", 7, 80, 80), // exactly the smallest
        window(11, "Docs", "alacritty"),            // names compare without case, ties keep their order
    };
    const std::vector<App::WindowSource> expected = {
        {8, "Terminal", "Alacritty"}, {11, "Docs", "alacritty"}, {9, "Home", "files"},
        {10, "Square", "Firefox"},    {1, "Notes", "zed"},
    };
    EXPECT_EQ(App::SourceEnumerator::selectWindows(listed, own), expected);

    std::vector<Platform::WindowInfo> many;
    for (uint32_t id = 1; id <= 30; ++id) many.push_back(window(id, "Window", "app" + std::to_string(100 + id)));
    auto kept = App::SourceEnumerator::selectWindows(many, own);
    ASSERT_EQ(kept.size(), App::SourceEnumerator::maxWindows);
    EXPECT_EQ(kept.front().id, 1u);
    EXPECT_EQ(kept.back().id, 24u);
}

// What the system says becomes the three states the popover and the start checks read.
TEST(PermissionsService, SystemFactsBecomeStates) {
    using App::PermissionState;
    using Facts = App::PermissionsService::SystemFacts;
    using Verdict = Platform::ScreenAccess::Verdict;
    const Platform::AudioInputDevice mic{"alsa_input.usb", "USB Microphone", false};
    const Platform::AudioInputDevice monitor{"alsa_output.monitor", "Monitor of Speakers", true};
    struct Case {
        const char* what;
        Facts facts;
        App::PermissionsService::Snapshot expected;
    };
    const std::vector<Case> cases = {
        {"everything there",
         {{Verdict::granted, ""}, Platform::AudioDeviceSnapshot{{monitor, mic}, mic.id, monitor}, true, 1},
         {PermissionState::granted, PermissionState::granted, PermissionState::granted, ""}},
        {"a Wayland desktop without the portal, only a monitor, no camera",
         {{Verdict::waylandSession, "wayland without portal"},
          Platform::AudioDeviceSnapshot{{monitor}, {}, monitor},
          true,
          0},
         {PermissionState::notDetermined, PermissionState::notDetermined, PermissionState::notDetermined,
          "wayland without portal"}},
        {"no display, no sound server, camera nodes refusing this user",
         {{Verdict::noDisplay, "cannot open the X display"}, std::nullopt, false, 0},
         {PermissionState::notDetermined, PermissionState::notDetermined, PermissionState::denied,
          "cannot open the X display"}},
        {"refused camera nodes count as denied even when some are listed",
         {{Verdict::granted, "stale words"}, Platform::AudioDeviceSnapshot{{mic}, {}, {}}, false, 2},
         {PermissionState::granted, PermissionState::granted, PermissionState::denied, ""}},
    };
    for (const auto& [what, facts, expected] : cases)
        EXPECT_EQ(App::PermissionsService::snapshotFrom(facts), expected) << what;
}

} // namespace
