#include "app/Popover/PopoverStateComputation.h"
#include "app/Popover/PopoverStateFixtures.h"
#include "app/System/ShortcutText.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace App;
using Banner = PopoverViewState::Banner;
using Phase = CaptureEngine::RecordingCoordinator::Phase;
namespace Computation = App::PopoverStateComputation;

namespace {

DisplaySource listedDisplay(uint32_t id, bool isMain) {
    DisplaySource source;
    source.id = id;
    source.name = "DP-" + std::to_string(id);
    source.isMain = isMain;
    return source;
}

// Everything granted, room on the disk, nothing downloading, a start allowed.
Computation::Inputs readyInputs() {
    Computation::Inputs inputs;
    inputs.screen = inputs.microphone = inputs.camera = PermissionState::granted;
    inputs.diskStatus = DiskStatus::ok;
    inputs.freeBytes = 3'200'000'000;
    inputs.micOn = inputs.systemAudioOn = true;
    inputs.canRecord = inputs.canSelectArea = true;
    inputs.displays = {listedDisplay(7, false), listedDisplay(3, true)};
    inputs.selectedDisplayID = 3;
    return inputs;
}

TEST(PopoverState, BannerAndRecordButtonFollowTheirFirstMatchingRule) {
    struct Case {
        const char* what;
        std::function<void(Computation::Inputs&)> change;
        Banner banner;
        PopoverViewState::RecordButton record;
    };
    auto downloading = UpdaterStatus::downloading("1.5", 0.25);
    const Case cases[] = {
        {"ready", [](auto&) {}, Banner::none(), {"Start Recording", true, false}},
        {"no screen access over everything",
         [&](auto& in) {
             in.screen = PermissionState::denied;
             in.diskStatus = DiskStatus::blocked;
             in.updaterStatus = downloading;
         },
         Banner::none(),
         {"Grant access to record", false, false}},
        {"update over a full disk",
         [&](auto& in) {
             in.diskStatus = DiskStatus::blocked;
             in.updaterStatus = downloading;
         },
         Banner::updating("1.5", 0.25),
         {"Waiting for disk space", false, false}},
        {"disk warning",
         [](auto& in) { in.diskStatus = DiskStatus::warn; },
         Banner::diskWarn("3.2 GB"),
         {"Start Recording", true, false}},
        {"disk full",
         [](auto& in) { in.diskStatus = DiskStatus::blocked; },
         Banner::diskBlock("3.2 GB"),
         {"Waiting for disk space", false, false}},
        {"recording beats all",
         [](auto& in) {
             in.phase = Phase::paused;
             in.screen = PermissionState::denied;
         },
         Banner::none(),
         {"Stop Recording", true, true}},
        {"area mode",
         [](auto& in) {
             in.mode = SourceMode::area;
             in.canSelectArea = false;
         },
         Banner::none(),
         {"Select Area\u2026", false, false}},
        {"saving the last take",
         [](auto& in) {
             in.phase = Phase::stopping;
             in.canRecord = false;
         },
         Banner::none(),
         {"Start Recording", false, false}},
    };
    for (const Case& c : cases) {
        Computation::Inputs inputs = readyInputs();
        c.change(inputs);
        PopoverViewState state = Computation::compute(inputs);
        EXPECT_EQ(state.banner, c.banner) << c.what;
        EXPECT_EQ(state.record, c.record) << c.what;
        EXPECT_EQ(state.showPermissions, inputs.screen != PermissionState::granted) << c.what;
        EXPECT_EQ(state.showRestartCard, state.showPermissions) << c.what;
    }
}

TEST(PopoverState, DevicesFollowTheirSwitches) {
    Computation::Inputs inputs = readyInputs();
    inputs.microphone = PermissionState::notDetermined;
    inputs.micLevel = 0.8;
    inputs.cameraOn = true;
    inputs.cameraPreviewActive = false;
    PopoverViewState on = Computation::compute(inputs);
    EXPECT_TRUE(on.micNeedsPermission);
    EXPECT_EQ(on.micLevel, 0.8);
    EXPECT_FALSE(on.cameraPreviewActive);

    inputs.micOn = false;
    inputs.cameraPreviewActive = true;
    PopoverViewState off = Computation::compute(inputs);
    EXPECT_FALSE(off.micNeedsPermission);
    EXPECT_EQ(off.micLevel, 0);
    EXPECT_TRUE(off.cameraPreviewActive);
    ASSERT_EQ(off.permissions.size(), 3u);
    EXPECT_EQ(off.permissions[1].identity(), "microphone");
    EXPECT_EQ(off.shortcutLabel, "Start / Stop  Ctrl+Shift+R");
}

TEST(PopoverState, TilesMarkTheSelectionAndLiveStills) {
    Computation::Inputs inputs = readyInputs();
    inputs.displays[0].thumbnail = QImage(4, 4, QImage::Format_RGB32);
    inputs.windows = {{11, "a", "A"}, {12, "b", "B"}};
    inputs.selectedWindowID = 99; // not listed: stays chosen, matches no row
    PopoverViewState state = Computation::compute(inputs);
    ASSERT_EQ(state.displays.size(), 2u);
    EXPECT_TRUE(state.displays[0].isLive);
    EXPECT_FALSE(state.displays[0].isSelected);
    EXPECT_FALSE(state.displays[1].isLive);
    EXPECT_TRUE(state.displays[1].isSelected);
    EXPECT_FALSE(state.windows[0].isSelected || state.windows[1].isSelected);
}

TEST(PopoverState, DisplayRepairAndTheOpeningChoice) {
    std::vector<DisplaySource> displays = {listedDisplay(7, false), listedDisplay(3, true), listedDisplay(5, false)};
    std::vector<DisplaySource> noMain = {listedDisplay(7, false), listedDisplay(5, false)};
    using Repair = Computation::DisplayRepair;
    const std::tuple<std::vector<DisplaySource>, std::optional<uint32_t>, bool, Repair> repairs[] = {
        {displays, 5, true, {5, true}},
        {displays, 9, true, {3, false}},
        {displays, std::nullopt, false, {3, false}},
        {noMain, 9, true, {7, false}},
        {{}, 9, true, {std::nullopt, false}},
    };
    for (const auto& [list, selected, chose, expected] : repairs) {
        Repair repair = Computation::repairedDisplay(list, selected, chose);
        EXPECT_EQ(repair.selectedDisplayID, expected.selectedDisplayID);
        EXPECT_EQ(repair.userChose, expected.userChose);
    }
    const std::tuple<std::vector<DisplaySource>, std::optional<uint32_t>, bool, std::optional<uint32_t>> openings[] = {
        {displays, 5, true, std::nullopt},
        {{}, 5, true, std::nullopt},
        {displays, 5, false, 5},
        {displays, 9, false, 3},
        {displays, std::nullopt, false, 3},
        {noMain, std::nullopt, false, 7},
        {{}, std::nullopt, false, std::nullopt},
    };
    for (const auto& [list, pointer, chose, expected] : openings)
        EXPECT_EQ(Computation::defaultPopoverDisplayID(list, pointer, chose), expected);
}

// One way of writing a shortcut, the desktop's, for the popover, the first-run keycaps, Settings and the tray menu.
TEST(PopoverState, ShortcutsAreWrittenAsTheDesktopWritesThem) {
    struct Case {
        QKeySequence shortcut;
        QString text;
        QStringList caps;
    };
    const std::vector<Case> cases = {
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R), "Ctrl+Shift+R", {"Ctrl", "Shift", "R"}},
        {QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::ALT | Qt::Key_5), "Ctrl+Alt+Shift+5", {"Ctrl", "Alt", "Shift", "5"}},
        {QKeySequence(Qt::META | Qt::Key_F5), "Super+F5", {"Super", "F5"}},
        {QKeySequence(Qt::CTRL | Qt::Key_Space), "Ctrl+Space", {"Ctrl", "Space"}},
        {QKeySequence(), "", {}},
    };
    for (const auto& [shortcut, text, caps] : cases) {
        EXPECT_EQ(App::ShortcutText::text(shortcut), text);
        EXPECT_EQ(App::ShortcutText::keycaps(shortcut), caps) << text.toStdString();
    }
    EXPECT_EQ(Computation::shortcutLabel(std::nullopt), "Start / Stop  Ctrl+Shift+R");
    EXPECT_EQ(Computation::shortcutLabel(QKeySequence()), "Start / Stop  Ctrl+Shift+R");
    EXPECT_EQ(Computation::shortcutLabel(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_R)), "Start / Stop  Ctrl+Alt+R");
}

TEST(PopoverState, EqualityComparesPicturesByIdentityAndNumbersAsNumbers) {
    PopoverViewState a = PopoverStateFixtures::common();
    QImage still(8, 8, QImage::Format_RGB32);
    still.fill(Qt::red);
    a.displays[0].thumbnail = still;
    PopoverViewState b = a;
    EXPECT_EQ(a, b) << "the same picture";
    QImage samePixels(8, 8, QImage::Format_RGB32);
    samePixels.fill(Qt::red);
    b.displays[0].thumbnail = samePixels;
    EXPECT_NE(a, b) << "another picture with the same pixels";

    EXPECT_EQ(Banner::updating("1", 0.5), Banner::updating("1", 0.5));
    EXPECT_NE(Banner::updating("1", 0.5), Banner::updating("1", 0.51));
    EXPECT_NE(Banner::updating("1", std::nan("")), Banner::updating("1", std::nan("")));
    EXPECT_NE(Banner::diskWarn("1 GB"), Banner::diskBlock("1 GB"));

    PopoverViewState absent = PopoverStateFixtures::common();
    absent.selectedMicID.reset();
    PopoverViewState empty = absent;
    empty.selectedMicID = "";
    EXPECT_NE(absent, empty);
}

TEST(PopoverState, FixturesAreTheSixLooksInOrder) {
    const auto& all = PopoverStateFixtures::all();
    std::vector<std::string> names;
    for (const auto& [name, state] : all) {
        names.push_back(name);
        ASSERT_EQ(state.displays.size(), 2u) << name;
        EXPECT_TRUE(state.displays[0].isSelected && !state.displays[1].isSelected) << name;
        EXPECT_FALSE(state.displays[0].isLive || state.displays[1].isLive) << name;
        bool disabled = name == "permissions" || name == "disk-block";
        EXPECT_EQ(state.record.enabled, !disabled) << name;
        if (!disabled) {
            EXPECT_EQ(state.record.title, "Start Recording") << name;
        }
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{"idle", "permissions", "disk-warn", "disk-block", "updating", "window-mode"}));
    EXPECT_EQ(&all, &PopoverStateFixtures::all());
    EXPECT_EQ(all[0].second, PopoverStateFixtures::common());
    const auto& windows = PopoverStateFixtures::windowMode().windows;
    ASSERT_EQ(windows.size(), 3u);
    EXPECT_TRUE(windows[0].isSelected && !windows[1].isSelected && !windows[2].isSelected);
}

} // namespace
