#include "Editor/Audio/SourceSoundLevels.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Editor;
using Gains = SourceSoundLevels::Gains;

TEST(SourceSoundLevels, LevelsMapToHeightsLinearInDecibels) {
    struct Case {
        double level;
        double height;
    };
    for (auto [level, height] : std::vector<Case>{
             {1.0, 1.0}, {0.5, 0.99953}, {0.1, 0.68182}, {0.01, 0.22727}, {0.001, 0.0}, {0.0, 0.0}, {-1, 0}}) {
        EXPECT_NEAR(SourceSoundLevels::waveformHeight(level), height, 0.00001) << level;
    }
}

TEST(SourceSoundLevels, GainsFromAClipsSound) {
    TimelineRecordingSound sound;
    sound.micVolume = 1.4;
    sound.systemVolume = 0.3;
    sound.systemMuted = true;
    EXPECT_EQ(Gains(sound, true), (Gains{1, 0, false}));
    EXPECT_EQ(Gains(sound, false), (Gains{0, 0, false}));
    sound.systemMuted = false;
    sound.voiceCleanup = true;
    EXPECT_EQ(Gains(sound, false), (Gains{0.3, 0.3, true}));
    sound.micMuted = true;
    EXPECT_EQ(Gains(sound, true), (Gains{0, 0.3, true}));
    EXPECT_EQ(Gains(sound, true).unsilenced(), (Gains{1, 1, true}));
}

TEST(SourceSoundLevels, LevelOfABucket) {
    SourceSoundLevels levels{{0.5, 0.2}, {0.5}, std::vector<double>{0.1}, 2};
    EXPECT_EQ(levels.level(0, {1, 1, false}), 1.0); // capped
    EXPECT_EQ(levels.level(1, {1, 1, false}), 0.2);
    EXPECT_DOUBLE_EQ(levels.level(0, {1, 1, true}), 0.6); // cleaned voice instead
    EXPECT_EQ(levels.level(1, {1, 1, true}), 0.0);        // cleaned series shorter than the index
    EXPECT_EQ(levels.level(-1, {1, 1, false}), 0.0);
    SourceSoundLevels notLoaded{{0.5}, {}, std::nullopt, 1};
    EXPECT_EQ(notLoaded.level(0, {1, 1, true}), 0.5); // no cleaned levels yet: the plain voice
}

TEST(SourceSoundLevels, BarHeights) {
    SourceSoundLevels levels;
    levels.duration = 10;
    levels.voice = {0.01, 0.02, 0.1, 0.5, 0.03, 0.01, 0.01, 0.01, 0.01, 0.2};
    const Gains full{1, 1, false};
    auto h = [](double level) { return SourceSoundLevels::waveformHeight(level); };
    EXPECT_DOUBLE_EQ(levels.height(2.4, 2.6, full), h(0.1));
    EXPECT_DOUBLE_EQ(levels.height(2.6, 2.8, full), 0.8 * h(0.1) + 0.2 * h(0.5));
    EXPECT_DOUBLE_EQ(levels.height(2.0, 4.5, full), h(0.5));
    EXPECT_DOUBLE_EQ(levels.height(4.5, 2.0, full), h(0.5));
    EXPECT_DOUBLE_EQ(levels.height(-3, -1, full), h(0.01));
    EXPECT_DOUBLE_EQ(levels.height(12, 15, full), h(0.2));
    EXPECT_EQ(levels.height(NAN, 1, full), 0.0);

    EXPECT_TRUE(SourceSoundLevels{}.isEmpty());
    EXPECT_EQ(SourceSoundLevels{}.height(0, 1, full), 0.0);
    SourceSoundLevels noDuration{{0.5}, {}, std::nullopt, 0};
    EXPECT_FALSE(noDuration.isEmpty());
    EXPECT_EQ(noDuration.height(0, 1, full), 0.0);
    SourceSoundLevels onlyCleaned{{}, {}, std::vector<double>{0.5}, 1};
    EXPECT_TRUE(onlyCleaned.isEmpty());
}
