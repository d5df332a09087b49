#include "app/System/DiskSpaceMonitor.h"
#include "app/System/MicLevelMonitor.h"
#include "app/System/RecordShortcut.h"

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

} // namespace
