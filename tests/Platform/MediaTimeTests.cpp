#include "Platform/foundation/MediaTime.h"

#include <gtest/gtest.h>

using Platform::MediaTime;

TEST(MediaTime, AddsAcrossTimescalesExactly) {
    auto sum = MediaTime(1, 30) + MediaTime(1, 48000);
    EXPECT_EQ(sum.timescale(), 48000);
    EXPECT_EQ(sum.value(), 1601);
    EXPECT_EQ(MediaTime(3, 2) - MediaTime(1, 2), MediaTime(1, 1));
}

TEST(MediaTime, SpecialValuesOrderAndPropagate) {
    EXPECT_LT(MediaTime::invalid(), MediaTime::negativeInfinity());
    EXPECT_LT(MediaTime::negativeInfinity(), MediaTime(-5, 1));
    EXPECT_LT(MediaTime(5, 1), MediaTime::positiveInfinity());
    EXPECT_FALSE((MediaTime::invalid() + MediaTime(1, 1)).isValid());
    EXPECT_TRUE((MediaTime::positiveInfinity() + MediaTime(1, 1)).isPositiveInfinity());
    EXPECT_FALSE((MediaTime::positiveInfinity() - MediaTime::positiveInfinity()).isValid());
}

TEST(MediaTime, RoundsHalfAwayFromZero) {
    struct Case {
        MediaTime time;
        int32_t scale;
        MediaTime::Rounding rounding;
        int64_t expected;
    };
    const Case cases[] = {
        {{15, 10}, 1, MediaTime::Rounding::halfAwayFromZero, 2},
        {{-15, 10}, 1, MediaTime::Rounding::halfAwayFromZero, -2},
        {{14, 10}, 1, MediaTime::Rounding::halfAwayFromZero, 1},
        {{19, 10}, 1, MediaTime::Rounding::towardZero, 1},
        {{-11, 10}, 1, MediaTime::Rounding::towardNegativeInfinity, -2},
        {{11, 10}, 1, MediaTime::Rounding::towardPositiveInfinity, 2},
    };
    for (const auto& c : cases) EXPECT_EQ(c.time.convertScale(c.scale, c.rounding).value(), c.expected);
    EXPECT_EQ(MediaTime::makeWithSeconds(2.5, 1).value(), 3);
    EXPECT_EQ(MediaTime::makeWithSeconds(1.0 / 3.0, 600).value(), 200);
    EXPECT_DOUBLE_EQ(MediaTime(3, 2).seconds(), 1.5);
}
