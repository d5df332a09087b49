#include "app/Recorder/StartRefusal.h"

#include "Platform/portal/ScreenAccess.h"

#include <gtest/gtest.h>

namespace {

using App::PermissionState;
using App::SourceMode;
using App::StartRefusal;
using Phase = CaptureEngine::RecordingCoordinator::Phase;

StartRefusal::Inputs allowed() {
    StartRefusal::Inputs inputs;
    inputs.screen = PermissionState::granted;
    inputs.diskStatus = App::DiskStatus::ok;
    inputs.freeBytes = 50'000'000'000;
    inputs.selectedDisplayID = 7;
    return inputs;
}

// Each row breaks its own check and every later one (the later rows first, so two rows of one input leave the
// earlier row's value), so the row shows that its check wins over the later ones.
TEST(StartRefusal, ChecksApplyInTheirOrder) {
    struct Row {
        const char* name;
        std::function<void(StartRefusal::Inputs&)> breakIt;
        std::string logReason;
        std::string title;
    };
    const std::vector<Row> rows = {
        {"stopping", [](auto& in) { in.phase = Phase::stopping; }, "phase=stopping",
         "The last recording is still being saved"},
        {"paused", [](auto& in) { in.phase = Phase::paused; }, "phase=paused", "A recording is already running"},
        {"screen",
         [](auto& in) {
             in.screen = PermissionState::notDetermined;
             in.screenRefusal = Platform::ScreenAccess::waylandText;
         },
         "screen-permission", "Pallimor needs Screen Recording permission"},
        {"disk",
         [](auto& in) {
             in.diskStatus = App::DiskStatus::blocked;
             in.freeBytes = 1'500'000'000;
         },
         "disk-floor free=1.5 GB", "Not enough disk space to record"},
        {"window",
         [](auto& in) {
             in.mode = SourceMode::window;
             in.selectedDisplayID.reset();
         },
         "no-window", "Choose a window first"},
        {"display", [](auto& in) { in.selectedDisplayID.reset(); }, "no-display", "No screen to record"},
    };
    for (size_t first = 0; first < rows.size(); ++first) {
        StartRefusal::Inputs inputs = allowed();
        for (size_t i = rows.size(); i-- > first;) rows[i].breakIt(inputs);
        auto refusal = StartRefusal::first(inputs);
        ASSERT_TRUE(refusal) << rows[first].name;
        EXPECT_EQ(refusal->logReason, rows[first].logReason) << rows[first].name;
        EXPECT_EQ(refusal->title, rows[first].title) << rows[first].name;
    }
    EXPECT_FALSE(StartRefusal::first(allowed()));
}

TEST(StartRefusal, TextsSayWhatToDoOnThisSystem) {
    StartRefusal::Inputs inputs = allowed();
    inputs.diskStatus = App::DiskStatus::blocked;
    inputs.freeBytes = 1'500'000'000;
    EXPECT_EQ(StartRefusal::first(inputs)->message,
              "Only 1.5 GB is free. Pallimor needs at least 2 GB free so a recording never stops partway. Free up "
              "some space, then try again.");
    EXPECT_EQ(StartRefusal::buttons(StartRefusal::Action::manageStorage),
              (std::vector<std::string>{"Manage Storage", "Cancel"}));

    inputs.screen = PermissionState::notDetermined;
    inputs.screenRefusal = Platform::ScreenAccess::waylandText;
    auto wayland = StartRefusal::first(inputs);
    EXPECT_NE(wayland->message.find("Wayland"), std::string::npos);
    EXPECT_TRUE(wayland->message.ends_with(", then quit and reopen Pallimor."));
    EXPECT_EQ(wayland->message.find("System Settings"), std::string::npos);
    // There is no settings pane to open for the screen here.
    EXPECT_EQ(StartRefusal::buttons(wayland->action), (std::vector<std::string>{"OK"}));
}

TEST(StartRefusal, AnAreaStartIsRefusedOnlyByTheFirstFourChecks) {
    StartRefusal::Inputs inputs = allowed();
    inputs.mode = SourceMode::area;
    inputs.selectedDisplayID.reset();
    EXPECT_FALSE(StartRefusal::first(inputs));
    inputs.phase = Phase::recording;
    EXPECT_EQ(StartRefusal::first(inputs)->logReason, "phase=recording");
}

} // namespace
