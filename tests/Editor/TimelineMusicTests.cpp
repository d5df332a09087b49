#include "Editor/Timeline/TimelineMusic.h"

#include "Editor/Timeline/TimelineBounds.h"

#include "TimelineTestSupport.h"

#include <limits>

using namespace TimelineTest;
namespace Music = Editor::TimelineMusic;

namespace {

using Row = TimelineAudioTrack::Row;

TimelineAudioClip song(double start, double sourceStart, double sourceEnd, int number, std::string source = "song") {
    return audioClip(start, sourceStart, sourceEnd, number, 1, std::move(source));
}

void expectRamps(const std::vector<Music::Ramp>& ramps, const std::vector<Music::Ramp>& expected) {
    ASSERT_EQ(ramps.size(), expected.size());
    for (std::size_t i = 0; i < ramps.size(); ++i) {
        EXPECT_NEAR(ramps[i].start, expected[i].start, 1e-9) << i;
        EXPECT_NEAR(ramps[i].end, expected[i].end, 1e-9) << i;
        EXPECT_NEAR(ramps[i].fromGain, expected[i].fromGain, 1e-9) << i;
        EXPECT_NEAR(ramps[i].toGain, expected[i].toGain, 1e-9) << i;
    }
}

TEST(TimelineMusic, RunsFadeInAndOut) {
    struct Case {
        const char* name;
        Row clips;
        double videoEnd;
        std::vector<Music::Run> runs;
    };
    for (const auto& c : std::vector<Case>{
             {"one 3 s clip", {song(0, 0, 3, 1)}, 100, {{0, 3, 1.5}}},
             {"touching clips form one run", {song(10, 0, 10, 2), song(0, 0, 10, 1)}, 100, {{0, 20, 2}}},
             {"a gap of 0.5 s parts them",
              {song(0, 0, 10, 1), song(10.5, 0, 9.5, 2)},
              100,
              {{0, 10, 2}, {10.5, 20, 2}}},
             {"cut at the video end", {song(0, 0, 10, 1)}, 3, {{0, 3, 1.5}}},
             {"a run after the video end", {song(0, 0, 10, 1), song(12, 0, 5, 2)}, 11, {{0, 10, 2}}},
             {"a run of 0.001 s", {song(0, 0, 10, 1)}, 0.001, {}},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Music::runs(c.clips, c.videoEnd), c.runs);
    }

    const std::vector<Music::Run> runs{{0, 3, 1.5}, {5, 25, 2}};
    struct GainCase {
        double time, gain;
    };
    for (auto [time, gain] : {GainCase{0, 0},
                              {0.75, 0.5},
                              {1.5, 1},
                              {2.25, 0.5},
                              {3, 0},
                              {4, 1},
                              {5.5, 0.25},
                              {15, 1},
                              {24, 0.5},
                              {30, 1},
                              {-1, 1}}) {
        EXPECT_NEAR(Music::gain(time, runs), gain, 1e-12) << time;
    }
    EXPECT_EQ(Music::gain(1, {{0, 3, 0}}), 1); // no fade
}

TEST(TimelineMusic, EnvelopesFollowTheRun) {
    struct Case {
        const char* name;
        Row clips;
        std::size_t clip;
        double videoEnd;
        double initial;
        std::vector<Music::Ramp> ramps;
    };
    const Row contiguous{song(0, 0, 10, 1), song(10, 0, 10, 2), song(20, 0, 10, 3)};
    for (const auto& c : std::vector<Case>{
             {"a 3 s clip at 0", {song(0, 0, 3, 1)}, 0, 100, 0, {{0, 1.5, 0, 1}, {1.5, 3, 1, 0}}},
             {"the first of a run ramps in only", contiguous, 0, 100, 0, {{0, 2, 0, 1}}},
             {"the middle of a run has no ramps", contiguous, 1, 100, 1, {}},
             {"the last of a run ramps out only", contiguous, 2, 100, 1, {{28, 30, 1, 0}}},
             {"the fade-out ends at the video end", {song(0, 0, 10, 1)}, 0, 6, 0, {{0, 2, 0, 1}, {4, 6, 1, 0}}},
             {"a clip starting inside the fade",
              {song(0, 0, 1, 1), song(1, 0, 9, 2)},
              1,
              100,
              0.5,
              {{1, 2, 0.5, 1}, {8, 10, 1, 0}}},
             {"a clip after the video end", {song(0, 0, 10, 1), song(10, 0, 10, 2)}, 1, 9, 1, {}},
         }) {
        SCOPED_TRACE(c.name);
        auto runs = Music::runs(c.clips, c.videoEnd);
        auto envelope = Music::envelope(c.clips[c.clip], runs, c.videoEnd);
        EXPECT_NEAR(envelope.initial, c.initial, 1e-12);
        expectRamps(envelope.ramps, c.ramps);
    }
}

TEST(TimelineMusic, FittingLaysSongsEndToEnd) {
    const std::vector<Music::Song> songs{{"first", 100, 0.8, false}, {"tiny", 0.05, 1, false}, {"second", 50, 1, true}};
    struct Case {
        const char* name;
        std::vector<Music::Song> songs;
        double from, to;
        std::vector<std::tuple<std::string, double, double>> clips; // source, start, sourceEnd
    };
    constexpr double infinity = std::numeric_limits<double>::infinity();
    for (const auto& c : std::vector<Case>{
             {"repeating the list", songs, 0, 230, {{"first", 0, 100}, {"second", 100, 50}, {"first", 150, 80}}},
             {"a span of 0.03 s gets the whole first song", songs, 10, 10.03, {{"first", 10, 100}}},
             {"a negative start is raised to 0", songs, -5, 20, {{"first", 0, 20}}},
             {"no song long enough", {songs[1]}, 0, 60, {}},
             {"an endless span", songs, 0, infinity, {}},
         }) {
        SCOPED_TRACE(c.name);
        auto fitted = Music::fitted(c.songs, c.from, c.to);
        ASSERT_EQ(fitted.size(), c.clips.size());
        for (std::size_t i = 0; i < fitted.size(); ++i) {
            EXPECT_EQ(fitted[i].source, std::get<0>(c.clips[i]));
            EXPECT_NEAR(fitted[i].start, std::get<1>(c.clips[i]), 1e-9);
            EXPECT_EQ(fitted[i].sourceStart, 0);
            EXPECT_NEAR(fitted[i].sourceEnd, std::get<2>(c.clips[i]), 1e-9);
        }
        if (!fitted.empty()) expectNormalizedRow(fitted);
    }
    auto fitted = Music::fitted(songs, 0, 120);
    EXPECT_EQ(fitted[0].volume, 0.8);
    EXPECT_TRUE(fitted[1].muted);
    EXPECT_EQ(fitted[1].speed, 1);
    EXPECT_FALSE(fitted[1].voiceCleanup);
}

// A span no video reaches (a clip of a file that cannot be measured keeps any saved end) once made a copy of the song
// for every second of it; the fill stops at as many clips as a row keeps.
TEST(TimelineMusic, FittingStopsAtTheClipsARowKeeps) {
    constexpr std::size_t bound = Editor::TimelineBounds::items;
    auto fitted = Music::fitted({{"second", 1, 1, false}}, 0, 1.5 * bound);
    ASSERT_EQ(fitted.size(), bound);
    EXPECT_NEAR(TimelineAudioTrack::end(fitted), double(bound), 1e-6);
}

TEST(TimelineMusic, RepeatsNumberReplaysWithinARun) {
    struct Case {
        const char* name;
        Row clips;
        std::map<QUuid, Music::Repeat> repeats;
    };
    for (const auto& c : std::vector<Case>{
             {"two plays from the beginning",
              {song(0, 0, 10, 1), song(10, 0, 10, 2)},
              {{id(1), {0, 2}}, {id(2), {1, 2}}}},
             {"a split piece is no replay", {song(0, 0, 30, 1), song(30, 30, 40, 2)}, {}},
             {"a gap starts a new run", {song(0, 0, 10, 1), song(11, 0, 10, 2)}, {}},
             {"another song between",
              {song(0, 0, 10, 1), song(10, 0, 5, 2, "other"), song(15, 0, 10, 3), song(25, 0, 10, 4)},
              {{id(1), {0, 3}}, {id(3), {1, 3}}, {id(4), {2, 3}}}},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Music::repeats(c.clips), c.repeats);
    }
}

TEST(TimelineMusic, SongWideVolumeAndMute) {
    Row row{song(0, 0, 10, 1), song(10, 0, 10, 2, "other"), song(20, 0, 10, 3)};
    for (auto& clip : row) clip.volume = 0.5;
    auto louder = Music::setVolume(row, id(3), 1.2);
    ASSERT_TRUE(louder);
    EXPECT_EQ((*louder)[0].volume, 1);
    EXPECT_EQ((*louder)[1].volume, 0.5);
    EXPECT_EQ((*louder)[2].volume, 1);
    auto quieter = Music::setVolume(row, id(1), 0.25);
    ASSERT_TRUE(quieter);
    EXPECT_EQ((*quieter)[0].volume, 0.25);
    EXPECT_EQ((*quieter)[1].volume, 0.5);
    EXPECT_EQ((*quieter)[2].volume, 0.25);
    EXPECT_FALSE(Music::setVolume(row, id(1), 0.5));
    EXPECT_FALSE(Music::setVolume(row, id(9), 0.5));
    EXPECT_FALSE(Music::setVolume(row, id(1), std::numeric_limits<double>::quiet_NaN()));

    auto muted = Music::setMuted(row, id(2), true);
    ASSERT_TRUE(muted);
    EXPECT_EQ(std::count_if(muted->begin(), muted->end(), [](const auto& clip) { return clip.muted; }), 1);
    EXPECT_FALSE(Music::setMuted(row, id(2), false));
}

} // namespace
