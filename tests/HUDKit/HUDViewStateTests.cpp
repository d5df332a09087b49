#include "HUDKit/HUDViewState.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using HUDKit::HUDViewState;
using Phase = CaptureEngine::RecordingCoordinator::Phase;

TEST(HUDViewState, TimeTextTruncatesToWholeSecondsAndNeverFoldsHours) {
    const std::pair<double, const char*> cases[] = {
        {59.9, "0:59"},  {60, "1:00"}, {600, "10:00"},
        {3725, "62:05"}, {-3, "0:00"}, {std::numeric_limits<double>::quiet_NaN(), "0:00"},
        {1e300, "0:00"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(HUDViewState::timeText(seconds), text) << seconds;
}

TEST(HUDViewState, MeterAndChipFollowThePhaseAndTheMicrophone) {
    struct Case {
        Phase phase;
        bool micOn;
        bool missing;
        bool visible;
        HUDViewState::Mode mode;
        bool meter;
        bool chip;
    };
    const Case cases[] = {
        {Phase::recording, true, false, true, HUDViewState::Mode::recording, true, false},
        {Phase::paused, true, true, true, HUDViewState::Mode::paused, false, true},
        {Phase::recording, false, true, true, HUDViewState::Mode::recording, false, false},
        {Phase::stopping, true, false, false, HUDViewState::Mode::recording, false, false},
        {Phase::idle, true, true, false, HUDViewState::Mode::recording, false, false},
    };
    for (const Case& c : cases) {
        HUDViewState state = HUDViewState::make(c.phase, 12, c.micOn, 0.7, c.missing);
        SCOPED_TRACE(int(c.phase));
        EXPECT_EQ(state.visible, c.visible);
        EXPECT_EQ(state.mode, c.mode);
        EXPECT_EQ(state.micMeterVisible, c.meter);
        EXPECT_EQ(state.micInputMissing, c.chip);
        EXPECT_EQ(state.elapsedText, "0:12");
        EXPECT_EQ(state.micLevel, 0.7);
    }
    EXPECT_EQ(HUDViewState::make(Phase::idle, 0, false, 0, false), HUDViewState::hidden);
}

} // namespace
