#include "CaptureEngine/FrameGrid.h"

#include <gtest/gtest.h>

using CaptureEngine::FrameGrid;
using Platform::MediaTime;

// A grid at 30 fps whose origin is an odd host-clock time: ticks are exact to the nanosecond, and a time is placed
// on the tick nearest to it, the last one at or before it, or the last one strictly before it.
TEST(FrameGrid, PlacesTimesOnItsTicks) {
    const MediaTime origin = MediaTime::fromNanoseconds(1'234'567'891);
    const FrameGrid grid(origin, 30);
    EXPECT_EQ(grid.time(0), origin);
    EXPECT_EQ(grid.time(3), origin + MediaTime(100'000'000, 1'000'000'000));
    EXPECT_EQ(grid.time(1), origin + MediaTime(33'333'333, 1'000'000'000));
    EXPECT_EQ(grid.offset(45), MediaTime(3, 2));

    const struct {
        int64_t nanoseconds; // after the origin
        int64_t nearest;
        int64_t atOrBefore;
        int64_t before;
    } cases[] = {
        {0, 0, 0, -1},
        {1, 0, 0, 0},
        {16'666'666, 0, 0, 0},
        {16'666'667, 1, 0, 0},
        {33'333'333, 1, 0, 0},
        {33'333'334, 1, 1, 1},
        {100'000'000, 3, 3, 2},
        {-1, 0, -1, -1},
        {-20'000'000, -1, -1, -1},
        {3'600'000'000'000, 108'000, 108'000, 107'999},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nanoseconds);
        const MediaTime time = origin + MediaTime::fromNanoseconds(c.nanoseconds);
        EXPECT_EQ(grid.nearest(time), c.nearest);
        EXPECT_EQ(grid.atOrBefore(time), c.atOrBefore);
        EXPECT_EQ(grid.before(time), c.before);
    }
}
