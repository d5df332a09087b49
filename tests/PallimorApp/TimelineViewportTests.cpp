// The timeline's visible window: its limits, zooming around an anchor, keeping the scale across a change of length
// and following the playhead.

#include "app/Editor/Model/TimelineViewport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

using App::TimelineViewport;

TEST(TimelineViewport, TheLargestZoomShowsNoLessThanAFewFrames) {
    struct Case {
        double length, base, largest;
    };
    for (auto [length, base, largest] :
         {Case{20, 30, 250}, Case{30, 30, 250}, Case{30.06, 30.06, 250.5}, Case{600, 600, 5000}, Case{0, 30, 250}}) {
        SCOPED_TRACE(length);
        EXPECT_DOUBLE_EQ(TimelineViewport::baseLength(length), base);
        EXPECT_NEAR(TimelineViewport::largestZoom(length), largest, 1e-9);
    }
}

TEST(TimelineViewport, ZoomingKeepsTheAnchorInPlace) {
    struct Case {
        const char* name;
        double zoom, start, playhead;
        std::optional<double> anchor;
        double newZoom, expectedStart;
    };
    // A 120 s timeline at zoom 4 shows 30 s from 40 s.
    const Case cases[] = {
        {"anchor left of the view puts the left edge on it", 4, 40, 0, 10, 8, 10},
        {"anchor right of the view puts the right edge on it", 4, 40, 0, 100, 8, 100 - 15},
        {"anchor inside keeps its place", 4, 40, 0, 55, 8, 55 - 0.5 * 15},
        {"a visible playhead keeps its place", 4, 40, 46, std::nullopt, 8, 46 - 0.2 * 15},
        {"an off-screen playhead keeps the middle", 4, 40, 5, std::nullopt, 8, 55 - 7.5},
        {"a zoom below 1 shows the whole timeline", 4, 40, 5, std::nullopt, 0.5, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TimelineViewport viewport{c.zoom, c.start, 120};
        viewport.setZoom(c.newZoom, c.anchor ? &*c.anchor : nullptr, 120, c.playhead);
        EXPECT_DOUBLE_EQ(viewport.zoom, std::max(c.newZoom, 1.0));
        EXPECT_NEAR(viewport.start, c.expectedStart, 1e-9);
        EXPECT_DOUBLE_EQ(viewport.lastDuration, 120);
    }
}

TEST(TimelineViewport, ANumberThatIsNoNumberLeavesTheViewUsable) {
    TimelineViewport viewport{4, 40, 120};
    double nan = std::numeric_limits<double>::quiet_NaN();
    viewport.setZoom(nan, &nan, 120, nan);
    EXPECT_DOUBLE_EQ(viewport.zoom, 4);
    EXPECT_TRUE(std::isfinite(viewport.start));
    viewport.setZoom(std::numeric_limits<double>::infinity(), nullptr, 120, 0);
    EXPECT_DOUBLE_EQ(viewport.zoom, 1000);
}

TEST(TimelineViewport, AChangeOfLengthKeepsTheSecondsOnScreen) {
    struct Case {
        const char* name;
        double zoom, last, length, expectedZoom;
    };
    const Case cases[] = {
        {"shrinking 120 s to 60 s keeps 12 s visible", 10, 120, 60, 5},
        {"shrinking a wholly visible timeline keeps it whole", 1, 120, 60, 1},
        {"growing 10 s to 20 s changes nothing", 1, 30, 20, 1},
        {"growing a wholly visible 60 s to 120 s keeps 60 s visible", 1, 60, 120, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TimelineViewport viewport{c.zoom, 0, c.last};
        viewport.keepScale(c.length);
        viewport.clamp(c.length);
        EXPECT_NEAR(viewport.zoom, c.expectedZoom, 1e-9);
        EXPECT_DOUBLE_EQ(viewport.lastDuration, TimelineViewport::baseLength(c.length));
    }
}

TEST(TimelineViewport, ThePlayheadPagesForwardAndIsCentredWhenBehind) {
    // 120 s at zoom 4: 30 s visible.
    TimelineViewport viewport{4, 0, 120};
    viewport.reveal(29, 120);
    EXPECT_DOUBLE_EQ(viewport.start, 0);
    viewport.reveal(31, 120);
    EXPECT_DOUBLE_EQ(viewport.start, 31);
    viewport.reveal(100, 120);
    EXPECT_DOUBLE_EQ(viewport.start, 90); // paged to 100, held so the view ends at the timeline's end
    viewport.reveal(40, 120);
    EXPECT_DOUBLE_EQ(viewport.start, 25);
    TimelineViewport whole{1, 0, 120};
    whole.reveal(100, 120);
    EXPECT_DOUBLE_EQ(whole.start, 0);
}
