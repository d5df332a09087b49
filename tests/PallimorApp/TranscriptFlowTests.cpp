#include "app/Editor/Captions/TranscriptFlow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using App::TranscriptFlow;
using App::TranscriptFrames;

namespace {

// An item of a fixed ideal size; one wider than a proposed width wraps its text to that width, growing taller.
TranscriptFlow::Subview fixedItem(double width, double height) {
    return [width, height](std::optional<double> proposed) {
        if (!proposed || *proposed >= width) return QSizeF(width, height);
        double lines = std::ceil(width / *proposed);
        return QSizeF(*proposed, height * lines);
    };
}

TEST(TranscriptFlow, WrapsItemsIntoRowsLikeText) {
    TranscriptFlow flow{.spacing = 4, .lineSpacing = 6};
    std::vector<TranscriptFlow::Subview> items = {fixedItem(30, 16), fixedItem(40, 20), fixedItem(20, 16),
                                                  fixedItem(50, 16), fixedItem(10, 16)};
    auto rows = flow.arrange(100, items);
    // 30 + 4 + 40 = 74; + 4 + 20 = 98 still fits; the 50-wide item opens row two, where the 10-wide one follows.
    std::vector<TranscriptFlow::Row> expected = {
        {.y = 0, .height = 20, .width = 98, .items = {{0, 0, {30, 16}}, {1, 34, {40, 20}}, {2, 78, {20, 16}}}},
        {.y = 26, .height = 16, .width = 64, .items = {{3, 0, {50, 16}}, {4, 54, {10, 16}}}},
    };
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(flow.sizeThatFits(100, items), QSizeF(100, 42));
    // Without a proposed width everything shares one row, and the row's width is the size.
    EXPECT_EQ(flow.sizeThatFits(std::nullopt, items), QSizeF(30 + 40 + 20 + 50 + 10 + 4 * 4, 20));
    EXPECT_EQ(flow.sizeThatFits(100, {}), QSizeF(100, 0));
    EXPECT_EQ(flow.sizeThatFits(std::nullopt, {}), QSizeF(0, 0));
    EXPECT_TRUE(flow.arrange(100, {}).empty());
}

TEST(TranscriptFlow, EdgeCasesOfTheRowRule) {
    struct Case {
        const char* name;
        double width;
        std::vector<TranscriptFlow::Subview> items;
        std::vector<TranscriptFlow::Row> rows;
    };
    const Case cases[] = {
        // Exactly filling the width keeps the item on the row; one point more wraps.
        {"exact fit", 64, {fixedItem(30, 10), fixedItem(30, 10)}, {{0, 10, 64, {{0, 0, {30, 10}}, {1, 34, {30, 10}}}}}},
        {"one over",
         63,
         {fixedItem(30, 10), fixedItem(30, 10)},
         {{0, 10, 30, {{0, 0, {30, 10}}}}, {12, 10, 30, {{1, 0, {30, 10}}}}}},
        // An item wider than the row is measured again within it, and stands alone on a fresh row.
        {"too wide",
         50,
         {fixedItem(20, 10), fixedItem(120, 10), fixedItem(20, 10)},
         {{0, 10, 20, {{0, 0, {20, 10}}}}, {12, 30, 50, {{1, 0, {50, 30}}}}, {44, 10, 20, {{2, 0, {20, 10}}}}}},
        // The first item of a row never wraps, even when it alone is too wide after measuring.
        {"first too wide", 50, {fixedItem(120, 10)}, {{0, 30, 50, {{0, 0, {50, 30}}}}}},
    };
    TranscriptFlow flow{.spacing = 4, .lineSpacing = 2};
    for (const auto& c : cases) EXPECT_EQ(flow.arrange(c.width, c.items), c.rows) << c.name;
}

// A batch appends items, an item changes its text, the last one goes: arranging again from the first item that
// differs must give the rows of the whole flow arranged anew.
TEST(TranscriptFlow, ArrangingAgainFromAnItemGivesTheRowsOfAWholeArrangement) {
    using Sizes = std::vector<QSizeF>;
    const Sizes three = {{30, 10}, {30, 10}, {30, 10}};
    struct Case {
        const char* name;
        Sizes before;
        Sizes after;
        std::size_t from;
    };
    const Case cases[] = {
        {"appended to the open last row", three, {{30, 10}, {30, 10}, {30, 10}, {20, 10}}, 3},
        {"appended past it", three, {{30, 10}, {30, 10}, {30, 10}, {20, 10}, {60, 10}, {10, 10}}, 3},
        {"first of a row grows", three, {{30, 10}, {30, 10}, {50, 10}}, 2},
        {"middle of a full row grows and pushes a word down", three, {{30, 10}, {40, 20}, {30, 10}}, 1},
        {"a row's last item taller", three, {{30, 10}, {30, 24}, {30, 10}}, 1},
        {"too wide, measured within the row", three, {{30, 10}, {30, 10}, {120, 10}}, 2},
        {"last removed", three, {{30, 10}, {30, 10}}, 2},
        {"all removed", three, {}, 0},
        {"from the first", three, {{5, 10}, {5, 10}, {5, 10}}, 0},
        {"from an empty flow", {}, three, 0},
    };
    TranscriptFlow flow{.spacing = 4, .lineSpacing = 2};
    auto subviews = [](const Sizes& sizes) {
        std::vector<TranscriptFlow::Subview> items;
        for (const auto& size : sizes) items.push_back(fixedItem(size.width(), size.height()));
        return items;
    };
    for (const auto& c : cases) {
        auto rows = flow.arrange(64, subviews(c.before));
        const auto after = subviews(c.after);
        flow.arrangeFrom(
            rows, 64, after.size(), [&](std::size_t i, std::optional<double> width) { return after[i](width); },
            c.from);
        EXPECT_EQ(rows, flow.arrange(64, after)) << c.name;
    }
}

TEST(TranscriptFlow, PlacesItemsAtTheirRowsTopFromTheBoundsCorner) {
    TranscriptFlow flow{.spacing = 5, .lineSpacing = 3};
    std::vector<TranscriptFlow::Subview> items = {fixedItem(40, 10), fixedItem(40, 24), fixedItem(40, 10)};
    auto placements = flow.place(QRectF(10, 20, 90, 5), items);
    std::vector<TranscriptFlow::Placement> expected = {
        {0, QRectF(10, 20, 40, 10)}, {1, QRectF(55, 20, 40, 24)}, {2, QRectF(10, 47, 40, 10)}};
    EXPECT_EQ(placements, expected);
}

TEST(TranscriptFlow, FramesReportedLaterReplaceEarlierOnes) {
    TranscriptFrames frames = {{"a", QRectF(0, 0, 10, 10)}};
    App::mergeTranscriptFrames(frames, {{"a", QRectF(5, 5, 10, 10)}, {"b", QRectF(20, 0, 10, 10)}});
    EXPECT_EQ(frames, (TranscriptFrames{{"a", QRectF(5, 5, 10, 10)}, {"b", QRectF(20, 0, 10, 10)}}));
}

TEST(TranscriptFlow, HitTestKeepsThePointersLineThenThePointNearest) {
    // Two lines of words: y 0…16 and y 24…40.
    const TranscriptFrames frames = {
        {"w1", QRectF(0, 0, 30, 16)},  {"w2", QRectF(34, 0, 30, 16)},  {"w3", QRectF(68, 0, 20, 16)},
        {"w4", QRectF(0, 24, 40, 16)}, {"w5", QRectF(44, 24, 30, 16)},
    };
    struct Case {
        QPointF point;
        std::optional<std::string> id;
    };
    const Case cases[] = {
        {{40, 8}, "w2"},   // inside a word
        {{200, 8}, "w3"},  // right of a line's last word
        {{-20, 30}, "w4"}, // left of a line's first word
        {{10, -2}, "w1"},  // exactly 2 points above the line still counts as on it
        {{80, -2}, "w3"},
        {{80, 42}, "w5"}, // exactly 2 points below the second line
        // Between the lines (y 20): no line passes, so every word competes; vertical distance weighs double.
        // w3 is 4 above at dx 0 → 64; w5 is 4 below at dx 6 → 36 + 64.
        {{80, 20}, "w3"},
        // Far right of the gap: w3 (dx 112, dy 4) against w5 (dx 126, dy 4).
        {{200, 20}, "w3"},
        // More than 2 points above the first line: it matches no line, so the nearest of all wins.
        {{40, -2.5}, "w2"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(App::nearestTranscriptFrame(frames, c.point), c.id) << c.point.x() << "," << c.point.y();
    }
    EXPECT_EQ(App::nearestTranscriptFrame({}, {0, 0}), std::nullopt);
}

TEST(TranscriptFlow, HitTestTieGoesToTheFirstFrameVisited) {
    // Two frames at the same distance: the map visits ids in order, and only a strictly nearer frame replaces.
    const TranscriptFrames frames = {{"b", QRectF(20, 0, 10, 10)}, {"a", QRectF(0, 0, 10, 10)}};
    EXPECT_EQ(App::nearestTranscriptFrame(frames, {15, 5}), "a");
}

} // namespace
