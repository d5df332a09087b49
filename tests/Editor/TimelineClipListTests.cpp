#include "TimelineTestSupport.h"
#include "tests/support/NonFinite.h"

#include <cmath>
#include <limits>

using namespace TimelineTest;

namespace {

using TestSupport::infinity;
using TestSupport::notANumber;

TEST(TimelineClipSpeed, SnapsToTheNearestStepTiesDown) {
    struct Case {
        double speed, step;
    };
    for (auto [speed, step] : {Case{notANumber, 1},
                               {infinity, 1},
                               {-infinity, 1},
                               {0, 1},
                               {-3, 1},
                               {0.1, 1},
                               {1.125, 1},
                               {1.126, 1.25},
                               {1.2, 1.25},
                               {1.375, 1.25},
                               {1.875, 1.75},
                               {5, 2},
                               {9, 2}}) {
        EXPECT_EQ(TimelineClipSpeed::normalized(speed), step) << speed;
    }
}

TEST(TimelineClipSpeed, LabelsOfTheSteps) {
    struct Case {
        double speed;
        const char* label;
    };
    for (auto [speed, label] : {Case{1, "1x"},
                                {1.1, "1x"},
                                {1.25, "1.25x"},
                                {1.5, "1.5x"},
                                {1.75, "1.75x"},
                                {2, "2x"},
                                {notANumber, "1x"},
                                {30, "2x"}}) {
        EXPECT_EQ(TimelineClipSpeed::label(speed), label) << speed;
    }
}

TEST(TimelineClipList, PlacementAndOutputLength) {
    auto clips = numberedClips({clip(0, 10, 1), clip(10, 20, 2), clip(5, 6, 0), clip(8, 7, 1)});
    auto placed = TimelineClipList::placed(clips);
    ASSERT_EQ(placed.size(), 4u);
    EXPECT_EQ(placed[1].outputStart, 10);
    EXPECT_EQ(placed[1].outputEnd, 15);
    EXPECT_EQ(placed[2].outputEnd, 15 + 1 / 0.05);         // speed 0 plays at the smallest rate
    EXPECT_EQ(placed[3].outputEnd, placed[3].outputStart); // an inverted clip lasts nothing
    EXPECT_EQ(TimelineClipList::outputDuration(clips), 35);
    EXPECT_EQ(TimelineClipList::outputDuration({}), 0);
}

TEST(TimelineClipList, IndexAndSourceTimeAtOutputTimes) {
    auto clips = numberedClips({clip(0, 10, 1), clip(20, 40, 2)}); // outputs 0–10 and 10–20
    struct Case {
        double time;
        std::size_t index;
        double sourceTime;
    };
    for (auto [time, index, sourceTime] : {Case{0, 0, 0},
                                           {5, 0, 5},
                                           {10 - 5e-10, 1, 20},
                                           {10 - 2e-9, 0, 10 - 2e-9},
                                           {10, 1, 20},
                                           {15, 1, 30},
                                           {20, 1, 40},
                                           {25, 1, 40},
                                           {-1, 1, 20}}) {
        SCOPED_TRACE(time);
        EXPECT_EQ(TimelineClipList::index(time, clips), index);
        EXPECT_DOUBLE_EQ(TimelineClipList::sourceTime(time, index, clips), sourceTime);
    }
    EXPECT_FALSE(TimelineClipList::index(0, {}));
}

TEST(TimelineClipList, Split) {
    auto clips = numberedClips({clip(0, 10, 1), clip(10, 20, 2)}); // outputs 0–10 and 10–15
    for (double refused : {0.04, 10.0, 9.96, 14.97, 15.0, 40.0}) {
        EXPECT_FALSE(TimelineClipList::split(clips, refused)) << refused;
    }
    auto split = TimelineClipList::split(clips, 13);
    ASSERT_TRUE(split);
    expectSoundClipList(*split);
    ASSERT_EQ(split->size(), 3u);
    EXPECT_EQ((*split)[1].id, id(2));
    EXPECT_EQ((*split)[1].end, 16); // three seconds of output at speed 2
    EXPECT_EQ((*split)[2].start, 16);
    EXPECT_EQ((*split)[2].end, 20);
    EXPECT_EQ((*split)[2].speed, 2);
    EXPECT_DOUBLE_EQ(TimelineClipList::outputDuration(*split), 15);
}

TEST(TimelineClipList, DeleteOutputRange) {
    auto clips = numberedClips({clip(0, 10, 1), clip(10, 20, 2)}); // outputs 0–10 and 10–15
    struct Case {
        const char* name;
        double from, to;
        std::vector<std::pair<double, double>> ranges; // source ranges left
        std::vector<int> keptIDs;                      // 0 for a fresh id
    };
    std::vector<Case> cases = {
        {"middle of a clip", 4, 6, {{0, 4}, {6, 10}, {10, 20}}, {1, 0, 2}},
        {"first half of a clip", 0, 5, {{5, 10}, {10, 20}}, {1, 2}},
        {"ends given backwards, across a boundary", 12, 8, {{0, 8}, {14, 20}}, {1, 2}},
        {"a whole clip", 10, 15, {{0, 10}}, {1}},
        {"beyond the end is cut at the end", 14, 99, {{0, 10}, {10, 18}}, {1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = TimelineClipList::deleteOutputRange(clips, c.from, c.to);
        ASSERT_TRUE(result);
        expectSoundClipList(*result);
        ASSERT_EQ(result->size(), c.ranges.size());
        for (std::size_t i = 0; i < c.ranges.size(); ++i) {
            EXPECT_DOUBLE_EQ((*result)[i].start, c.ranges[i].first);
            EXPECT_DOUBLE_EQ((*result)[i].end, c.ranges[i].second);
            if (c.keptIDs[i])
                EXPECT_EQ((*result)[i].id, id(c.keptIDs[i]));
            else
                EXPECT_NE((*result)[i].id, id(1));
        }
        double removed = std::min(std::max(c.from, c.to), 15.0) - std::min(c.from, c.to);
        EXPECT_NEAR(TimelineClipList::outputDuration(*result), 15 - removed, 1e-9);
    }
    for (auto [from, to] : {std::pair{3.0, 3.0005}, {0.0, 15.0}, {-5.0, 99.0}, {15.0, 20.0}}) {
        EXPECT_FALSE(TimelineClipList::deleteOutputRange(clips, from, to)) << from << "–" << to;
    }
}

TEST(TimelineClipList, TrimOnlyShortens) {
    auto clips = numberedClips({clip(0, 10, 1), clip(10, 20, 2)}); // outputs 0–10 and 10–15
    struct Case {
        const char* name;
        int clipNumber;
        bool leading;
        double time;
        std::optional<std::pair<double, double>> range;
    };
    std::vector<Case> cases = {
        {"leading edge inward", 2, true, 12, std::pair{14.0, 20.0}},
        {"trailing edge inward", 1, false, 7, std::pair{0.0, 7.0}},
        {"leading edge stops 0.05 s before the end", 1, true, 30, std::pair{9.95, 10.0}},
        {"trailing edge stops 0.05 s after the start", 2, false, 3, std::pair{10.0, 10.1}},
        {"leading edge before the clip", 2, true, 5, std::nullopt},
        {"trailing edge after the clip", 1, false, 11, std::nullopt},
        {"change of 0.001 s or less", 1, false, 9.9995, std::nullopt},
        {"unknown id", 7, true, 5, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = TimelineClipList::trim(clips, id(c.clipNumber), c.leading, c.time);
        ASSERT_EQ(result.has_value(), c.range.has_value());
        if (!result) continue;
        const auto& trimmed = (*result)[std::size_t(c.clipNumber - 1)];
        EXPECT_EQ(trimmed.id, id(c.clipNumber));
        EXPECT_NEAR(trimmed.start, c.range->first, 1e-9);
        EXPECT_NEAR(trimmed.end, c.range->second, 1e-9);
        expectSoundClipList(*result);
    }
}

TEST(TimelineClipList, SpeedDeleteAndMove) {
    auto clips = numberedClips({clip(0, 10, 1), clip(10, 20, 1), clip(20, 30, 1.5)});
    EXPECT_FALSE(TimelineClipList::setSpeed(clips, id(1), 1.1));
    EXPECT_FALSE(TimelineClipList::setSpeed(clips, id(3), 1.4));
    EXPECT_FALSE(TimelineClipList::setSpeed(clips, id(9), 2));
    auto faster = TimelineClipList::setSpeed(clips, id(1), 1.2);
    ASSERT_TRUE(faster);
    EXPECT_EQ((*faster)[0].speed, 1.25);
    EXPECT_EQ(TimelineClipList::placed(*faster)[1].outputStart, 8);

    EXPECT_FALSE(TimelineClipList::deleteClip({clips[0]}, id(1)));
    EXPECT_FALSE(TimelineClipList::deleteClip(clips, id(9)));
    auto deleted = TimelineClipList::deleteClip(clips, id(2));
    ASSERT_TRUE(deleted);
    EXPECT_EQ(*deleted, (std::vector{clips[0], clips[2]}));

    struct Case {
        int clipNumber;
        int64_t to;
        std::optional<std::vector<int>> order;
    };
    for (auto [clipNumber, to, order] : {Case{1, 99, std::vector{2, 3, 1}}, Case{3, -4, std::vector{3, 1, 2}},
                                         Case{2, 1, std::nullopt}, Case{9, 0, std::nullopt}}) {
        SCOPED_TRACE(clipNumber);
        auto moved = TimelineClipList::move(clips, id(clipNumber), to);
        ASSERT_EQ(moved.has_value(), order.has_value());
        if (!moved) continue;
        for (std::size_t i = 0; i < order->size(); ++i) EXPECT_EQ((*moved)[i].id, id((*order)[i]));
    }
    EXPECT_FALSE(TimelineClipList::move({}, id(1), 0));
}

} // namespace
