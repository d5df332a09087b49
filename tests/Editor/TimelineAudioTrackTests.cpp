#include "TimelineTestSupport.h"

using namespace TimelineTest;
namespace Track = Editor::TimelineAudioTrack;

namespace {

using Row = Track::Row;

// (start, sourceStart, sourceEnd) of each clip, to compare rows by table.
using Shape = std::vector<std::tuple<double, double, double>>;

void expectShape(const Row& row, const Shape& expected) {
    ASSERT_EQ(row.size(), expected.size());
    for (std::size_t i = 0; i < row.size(); ++i) {
        EXPECT_NEAR(row[i].start, std::get<0>(expected[i]), 1e-9) << "start of " << i;
        EXPECT_NEAR(row[i].sourceStart, std::get<1>(expected[i]), 1e-9) << "sourceStart of " << i;
        EXPECT_NEAR(row[i].sourceEnd, std::get<2>(expected[i]), 1e-9) << "sourceEnd of " << i;
    }
}

TEST(TimelineAudioTrack, IndexAndEnd) {
    Row row{audioClip(0, 0, 2, 1), audioClip(2, 0, 1, 2), audioClip(5, 0, 2, 3, 2)}; // 0–2, 2–3, 5–6
    struct Case {
        double time;
        std::optional<std::size_t> index;
    };
    for (auto [time, index] : {Case{0, 0},
                               {2, 1},
                               {3, std::nullopt},
                               {4, std::nullopt},
                               {5.5, 2},
                               {6, std::nullopt},
                               {-0.5, std::nullopt}}) {
        EXPECT_EQ(Track::index(time, row), index) << time;
    }
    EXPECT_EQ(Track::end(row), 6);
    EXPECT_EQ(Track::end(Row{}), 0);
}

TEST(TimelineAudioTrack, PlacingAndNormalizing) {
    Row row{audioClip(1.5, 0, 1.5, 2), audioClip(0, 0, 1.5, 1)};
    auto placed = Track::placing(audioClip(1, 0, 2, 3), row);
    expectNormalizedRow(placed);
    EXPECT_EQ(placed.back().id, id(3));
    EXPECT_EQ(placed.back().start, 3);
    EXPECT_EQ(Track::placing(audioClip(-1, 0, 2, 1), {}).front().start, 0);

    // Normalizing keeps lengths and pushes overlapping clips right in start order (equal starts keep their order).
    Row messy{audioClip(2, 0, 2, 1), audioClip(-1, 0, 1, 2), audioClip(2, 0, 1, 3), audioClip(0.5, 0, 1, 4)};
    auto normalized = Track::normalized(messy);
    expectNormalizedRow(normalized);
    expectShape(normalized, {{0, 0, 1}, {1, 0, 1}, {2, 0, 2}, {4, 0, 1}});
    EXPECT_EQ(normalized[2].id, id(1));
    EXPECT_EQ(normalized[3].id, id(3));
}

TEST(TimelineAudioTrack, SplitDeleteRangeAndRemoveTime) {
    Row row{audioClip(0, 0, 10, 1), audioClip(12, 0, 2, 2)};
    EXPECT_FALSE(Track::split(row, 0.04));
    EXPECT_FALSE(Track::split(row, 9.96));
    EXPECT_FALSE(Track::split(row, 11));
    auto split = Track::split(row, 4);
    ASSERT_TRUE(split);
    expectShape(*split, {{0, 0, 4}, {4, 4, 10}, {12, 0, 2}});
    EXPECT_EQ((*split)[0].id, id(1));
    EXPECT_NE((*split)[1].id, id(1));
    expectNormalizedRow(*split);

    auto emptied = Track::deleteRange(row, 6, 4);
    ASSERT_TRUE(emptied);
    expectShape(*emptied, {{0, 0, 4}, {6, 6, 10}, {12, 0, 2}});
    EXPECT_NE((*emptied)[1].id, id(1));
    EXPECT_FALSE(Track::deleteRange(row, 4, 4.0008));
    EXPECT_FALSE(Track::deleteRange(row, 10.5, 11.5)); // a gap: nothing changes

    auto removed = Track::removeTime(row, 4, 6);
    ASSERT_TRUE(removed);
    expectShape(*removed, {{0, 0, 4}, {4, 6, 10}, {10, 0, 2}});
    expectNormalizedRow(*removed);
    auto tinyTail = Track::removeTime(row, 5, 9.97);
    ASSERT_TRUE(tinyTail);
    expectShape(*tinyTail, {{0, 0, 5}, {7.03, 0, 2}}); // the 0.03 s tail is dropped
    EXPECT_FALSE(Track::removeTime(row, 20, 30));
}

TEST(TimelineAudioTrack, InsertTimeUndoesRemoveTime) {
    Row row{audioClip(0, 0, 10, 1), audioClip(12, 0, 2, 2)};
    auto removed = *Track::removeTime(row, 4, 6);
    auto restored = Track::insertTime(removed, 4, 2);
    ASSERT_TRUE(restored);
    EXPECT_EQ(*restored, row); // rejoined into the first piece's id, later clips back in place

    EXPECT_FALSE(Track::insertTime(row, 5, 2)); // inside a clip
    EXPECT_EQ(Track::insertTime(row, 11, 0.0004), row);
    EXPECT_EQ(Track::insertTime({}, 1, 3), Row{});
    auto moved = Track::insertTime(row, 11, 3);
    ASSERT_TRUE(moved);
    expectShape(*moved, {{0, 0, 10}, {15, 0, 2}});

    // Pieces with different settings are moved apart, not rejoined.
    auto louder = removed;
    louder[1].volume = 0.5;
    auto apart = Track::insertTime(louder, 4, 2);
    ASSERT_TRUE(apart);
    expectShape(*apart, {{0, 0, 4}, {6, 6, 10}, {12, 0, 2}});
}

TEST(TimelineAudioTrack, PerClipEdits) {
    Row row{audioClip(0, 0, 4, 1), audioClip(5, 0, 2, 2)};
    struct Case {
        const char* name;
        std::function<std::optional<Row>(const Row&)> edit;
        std::optional<Shape> shape;
    };
    std::vector<Case> cases = {
        {"trim leading edge", [](const Row& r) { return Track::trim(r, id(1), true, 1); }, Shape{{1, 1, 4}, {5, 0, 2}}},
        {"trim leading edge before the clip", [](const Row& r) { return Track::trim(r, id(2), true, 4); }, {}},
        {"trim keeps 0.05 s", [](const Row& r) { return Track::trim(r, id(1), false, 0); },
         Shape{{0, 0, 0.05}, {5, 0, 2}}},
        {"trim trailing edge past the end", [](const Row& r) { return Track::trim(r, id(2), false, 9); }, {}},
        {"trim unknown id", [](const Row& r) { return Track::trim(r, id(9), false, 1); }, {}},
        {"move slides past a clip", [](const Row& r) { return Track::move(r, id(1), 4); }, Shape{{5, 0, 2}, {7, 0, 4}}},
        {"move to a negative start", [](const Row& r) { return Track::move(r, id(2), -3); },
         Shape{{0, 0, 4}, {4, 0, 2}}},
        {"move to where it is", [](const Row& r) { return Track::move(r, id(2), 5); }, {}},
        {"delete", [](const Row& r) { return Track::deleteClip(r, id(1)); }, Shape{{5, 0, 2}}},
        {"delete unknown id", [](const Row& r) { return Track::deleteClip(r, id(9)); }, {}},
        {"speed 1.1 is the current step", [](const Row& r) { return Track::setSpeed(r, id(1), 1.1); }, {}},
        {"speed 0.5 snaps to the current step", [](const Row& r) { return Track::setSpeed(r, id(1), 0.5); }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = c.edit(row);
        ASSERT_EQ(result.has_value(), c.shape.has_value());
        if (!result) continue;
        expectShape(*result, *c.shape);
        expectNormalizedRow(*result);
    }

    Row slow{audioClip(0, 0, 4, 1, 2), audioClip(2, 0, 2, 2)}; // 0–2 at speed 2, then 2–4
    auto normal = Track::setSpeed(slow, id(1), 1);
    ASSERT_TRUE(normal);
    expectShape(*normal, {{0, 0, 4}, {4, 0, 2}});

    auto louder = Track::setVolume(row, id(1), 1.5);
    EXPECT_FALSE(louder); // held at 1, which it already is
    auto quieter = Track::setVolume(row, id(1), 0.5);
    ASSERT_TRUE(quieter);
    EXPECT_EQ((*quieter)[0].volume, 0.5);
    EXPECT_FALSE(Track::setVolume(*quieter, id(1), 0.50005));
    EXPECT_FALSE(Track::setVolume(row, id(1), std::numeric_limits<double>::quiet_NaN()));
    auto muted = Track::setMuted(row, id(2), true);
    ASSERT_TRUE(muted);
    EXPECT_TRUE((*muted)[1].muted);
    EXPECT_FALSE(Track::setMuted(*muted, id(2), true));
}

} // namespace
