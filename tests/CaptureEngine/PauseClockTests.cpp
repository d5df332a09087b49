#include "CaptureEngine/Foundation/PauseClock.h"

#include <gtest/gtest.h>

using CaptureEngine::PauseClock;
using Platform::MediaTime;

TEST(PauseClock, SubtractsEndedPausesAndDropsTimesDuringAPause) {
    PauseClock clock;
    EXPECT_EQ(clock.recordingTime(MediaTime(10, 1)), MediaTime(10, 1));
    clock.pause(MediaTime(10, 1));
    clock.pause(MediaTime(11, 1)); // a second pause while paused changes nothing
    EXPECT_FALSE(clock.recordingTime(MediaTime(12, 1)).has_value());
    clock.resume(MediaTime(14, 1));
    EXPECT_EQ(clock.recordingTime(MediaTime(15, 1)), MediaTime(11, 1));
    EXPECT_EQ(clock.recordedUpTo(MediaTime(15, 1)), MediaTime(11, 1));
    clock.pause(MediaTime(16, 1));
    EXPECT_EQ(clock.recordedUpTo(MediaTime(30, 1)), MediaTime(12, 1)); // a take ending paused ends where it paused
    EXPECT_EQ(clock.totalPaused(MediaTime(17, 1)), MediaTime(5, 1));   // the running pause counts up to the time asked
    clock.resume(MediaTime(16, 1));
    EXPECT_EQ(clock.totalPaused(MediaTime(30, 1)), MediaTime(4, 1));
    clock.resume(MediaTime(20, 1)); // not paused: nothing happens
    EXPECT_EQ(clock.totalPaused(MediaTime(30, 1)), MediaTime(4, 1));
}

// A busy queue hands frames and sounds on late: each is placed by the time it was taken, whatever the clock's state
// when it is asked.
TEST(PauseClock, ATimeIsPlacedByWhenItWasTakenNotWhenItArrives) {
    PauseClock clock;
    clock.pause(MediaTime(10, 1));
    EXPECT_EQ(clock.recordingTime(MediaTime(9, 1)), MediaTime(9, 1)) << "taken before the running pause";
    clock.resume(MediaTime(14, 1));
    clock.pause(MediaTime(20, 1));
    clock.resume(MediaTime(21, 1));
    const std::pair<int, std::optional<int>> cases[] = {
        {9, 9},   // before both pauses
        {12, {}}, // within the first
        {15, 11}, // between them
        {20, {}}, // the second's first instant
        {21, 16}, // the second's end: the take goes on
        {30, 25}, // after both
    };
    for (const auto& [taken, placed] : cases) {
        const auto time = clock.recordingTime(MediaTime(taken, 1));
        EXPECT_EQ(time, placed ? std::optional(MediaTime(*placed, 1)) : std::nullopt) << taken;
    }
}

TEST(PauseClock, PauseWithInvalidStartStaysRunning) {
    PauseClock clock;
    clock.pause(MediaTime::invalid());
    clock.resume(MediaTime(5, 1));
    EXPECT_TRUE(clock.isPaused());
    EXPECT_EQ(clock.totalPaused(MediaTime(6, 1)), MediaTime::zero());
    EXPECT_FALSE(clock.recordingTime(MediaTime(4, 1)).has_value()) << "when it began is not known";
}
