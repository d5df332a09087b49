#include "Platform/media/encoding/AudioPlacement.h"

#include <gtest/gtest.h>

using Platform::AudioPlacement;
using Platform::placeAudio;

TEST(AudioPlacement, KeepsTheTrackContinuousAndInStepWithItsTimeLine) {
    constexpr std::int64_t tolerance = 960;
    struct Case {
        const char* name;
        std::int64_t expected;
        std::int64_t position;
        std::int64_t frames;
        AudioPlacement placement;
    };
    const Case cases[] = {
        {"continuous", 10000, 10000, 480, {0, 0}},
        {"late by jitter follows on", 10000, 10960, 480, {0, 0}},
        {"early by jitter follows on", 10000, 9040, 480, {0, 0}},
        {"late beyond jitter gets silence", 10000, 10961, 480, {961, 0}},
        {"a dropped buffer's length becomes silence", 10000, 20000, 480, {10000, 0}},
        {"overlap is cut", 10000, 5000, 8000, {0, 5000}},
        {"a buffer wholly overlapping is dropped", 10000, 5000, 2000, {0, 2000}},
        {"a buffer before the track's start is trimmed", 1024, -2000, 4800, {0, 3024}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(placeAudio(c.expected, c.position, c.frames, tolerance), c.placement) << c.name;
    }
}
