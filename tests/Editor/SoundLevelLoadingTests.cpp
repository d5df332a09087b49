#include "Editor/Audio/SoundLevelCache.h"
#include "Editor/Audio/SoundLevelLoading.h"
#include "Editor/Audio/WaveformSamples.h"
#include "tests/support/BlockOn.h"

#include "tests/support/DamagedSound.h"
#include "tests/support/FfmpegTool.h"
#include "tests/support/OwnCacheFolder.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

using namespace Editor;
namespace Loading = Editor::SoundLevelLoading;
namespace fs = std::filesystem;
using Kind = Loading::Source::Kind;
using TestSupport::arg;

namespace {

double loudest(const std::vector<double>& levels) {
    return levels.empty() ? 0 : *std::max_element(levels.begin(), levels.end());
}

// Two seconds of a small video with the given audio tracks, each "loud" (a tone at half scale) or "silent", as
// "mono" or "stereo".
void writeMovie(const fs::path& to, const std::vector<std::pair<QString, QString>>& tracks) {
    QStringList arguments{"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10"};
    for (const auto& [sound, layout] : tracks)
        arguments << "-f"
                  << "lavfi"
                  << "-i"
                  << (sound == "loud"
                          ? "sine=frequency=300:sample_rate=48000,volume=4,aformat=channel_layouts=" + layout
                          : "anullsrc=r=48000:cl=" + layout);
    arguments << "-map"
              << "0:v";
    for (std::size_t i = 0; i < tracks.size(); ++i) arguments << "-map" << QString("%1:a").arg(i + 1);
    arguments << "-t"
              << "2"
              << "-c:v"
              << "libx264"
              << "-preset"
              << "ultrafast"
              << "-c:a"
              << "aac" << arg(to);
    ASSERT_EQ(TestSupport::runFfmpeg(arguments), "");
}

class SoundLevelLoading : public testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = std::make_unique<TestSupport::TempDir>();
        // System audio first and loud, the microphone second and silent: which list each lands in shows the sorting.
        writeMovie(screenVideo(), {{"loud", "stereo"}, {"silent", "mono"}});
        writeMovie(*folder_ / "Take.source-clip0001.mp4", {{"loud", "stereo"}, {"silent", "mono"}});
        writeMovie(*folder_ / "Take.source-twomics1.mp4", {{"loud", "mono"}, {"silent", "mono"}});
        writeMovie(*folder_ / "Take.source-mute0001.mp4", {});
        ASSERT_EQ(TestSupport::runFfmpeg({"-f", "lavfi", "-i", "sine=sample_rate=48000,volume=4", "-t", "1.5",
                                          arg(*folder_ / "Take.source-voice001.wav")}),
                  "");
        ASSERT_EQ(TestSupport::runFfmpeg({"-f", "lavfi", "-i", "sine=sample_rate=48000,volume=4", "-t", "2", "-c:a",
                                          "aac", arg(*folder_ / "Take.source-primary.voice-clean.m4a")}),
                  "");
    }
    static void TearDownTestSuite() { folder_.reset(); }
    static fs::path screenVideo() { return *folder_ / "Take.mp4"; }

    static std::optional<Loading::Source> resolve(const std::string& key) {
        static const std::vector<TimelineSource> sources{
            {"clip0001", TimelineSource::Kind::recording, "mp4", std::nullopt, "Other take"},
            {"clip0002", TimelineSource::Kind::file, "mp4", std::nullopt, "Gone"},
            {"twomics1", TimelineSource::Kind::recording, "mp4", std::nullopt, "Interview"},
            {"mute0001", TimelineSource::Kind::file, "mp4", std::nullopt, "Silent film"},
            {"bad00001", TimelineSource::Kind::file, "exe", std::nullopt, "Bad"},
            {"shared01", TimelineSource::Kind::file, "mp4", std::nullopt, "Video first"}};
        static const std::vector<TimelineAudioSource> audioSources{
            {"voice001", TimelineAudioSource::Kind::voiceover, "wav", "Voiceover 1"},
            {"shared01", TimelineAudioSource::Kind::file, "mp3", "Audio second"}};
        return Loading::resolve(screenVideo(), 2, sources, audioSources, key);
    }

    static inline std::unique_ptr<TestSupport::TempDir> folder_;
};

} // namespace

TEST(SoundLevelBuckets, HundredPerSecondWithinFloorAndCap) {
    struct Case {
        double seconds;
        std::optional<int> count;
    };
    for (auto [seconds, count] : std::vector<Case>{{3, 480},
                                                   {4.8, 480},
                                                   {61.237, 6123},
                                                   {3600, 360000},
                                                   {7200, 360000},
                                                   {1e300, 360000},
                                                   {-5, 480},
                                                   {NAN, std::nullopt},
                                                   {INFINITY, std::nullopt}})
        EXPECT_EQ(WaveformSamples::bucketCount(seconds), count) << seconds;
}

TEST_F(SoundLevelLoading, ResolvesAKeyToItsMedia) {
    struct Case {
        std::string key;
        std::optional<Loading::Source> source;
    };
    auto beside = [](const char* name) { return *folder_ / name; };
    for (const auto& c : std::vector<Case>{
             {"primary", Loading::Source{screenVideo(), Kind::recording, 2.0, ""}},
             {"clip0001", Loading::Source{beside("Take.source-clip0001.mp4"), Kind::recording, {}, "Other take"}},
             {"clip0002", Loading::Source{beside("Take.source-clip0002.mp4"), Kind::plainFile, {}, "Gone"}},
             {"voice001", Loading::Source{beside("Take.source-voice001.wav"), Kind::audioSource, {}, "Voiceover 1"}},
             {"shared01", Loading::Source{beside("Take.source-shared01.mp4"), Kind::plainFile, {}, "Video first"}},
             {"bad00001", std::nullopt},
             {"nobody01", std::nullopt},
         }) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(resolve(c.key), c.source);
    }
}

TEST_F(SoundLevelLoading, SortsTracksIntoVoiceAndOtherSound) {
    struct Case {
        std::string key;
        Kind kind;
        bool voiceLoud, otherLoud;
        std::size_t voiceCount, otherCount;
    };
    for (const auto& c : std::vector<Case>{
             // The recording's microphone is its one-channel track, wherever it lies.
             {"primary", Kind::recording, false, true, 480, 480},
             // A plain file's first track is its voice.
             {"clip0001", Kind::plainFile, true, false, 480, 480},
             {"twomics1", Kind::recording, true, false, 480, 0},
             {"mute0001", Kind::plainFile, false, false, 0, 0},
             {"voice001", Kind::audioSource, true, false, 480, 0},
         }) {
        SCOPED_TRACE(c.key);
        auto source = resolve(c.key);
        ASSERT_TRUE(source);
        source->kind = c.kind;
        auto levels = TestSupport::blockOn(Loading::load(*source));
        ASSERT_TRUE(levels);
        EXPECT_EQ(levels->voice.size(), c.voiceCount);
        EXPECT_EQ(levels->other.size(), c.otherCount);
        EXPECT_EQ(loudest(levels->voice) > 0.3, c.voiceLoud) << loudest(levels->voice);
        EXPECT_EQ(loudest(levels->other) > 0.3, c.otherLoud) << loudest(levels->other);
        EXPECT_LT(c.voiceLoud ? loudest(levels->other) : loudest(levels->voice), 0.01);
        EXPECT_FALSE(levels->cleanedVoice);
        EXPECT_NEAR(levels->duration, c.key == "voice001" ? 1.5 : 2.0, 0.05);
    }
    // An added source whose file does not measure gives nothing.
    EXPECT_FALSE(TestSupport::blockOn(Loading::load(*resolve("clip0002"))));
    auto infinite = *resolve("primary");
    infinite.duration = INFINITY;
    EXPECT_FALSE(Loading::read(infinite));
}

TEST_F(SoundLevelLoading, CleanedVoiceLinesUpWithTheVoiceLevels) {
    SourceSoundLevels matching{std::vector<double>(6123, 0.1), {}, std::nullopt, 2};
    auto cleaned = TestSupport::blockOn(Loading::loadCleanedVoice(screenVideo(), "primary", matching));
    ASSERT_TRUE(cleaned);
    EXPECT_EQ(cleaned->size(), 6123u);
    EXPECT_GT(loudest(*cleaned), 0.3);

    EXPECT_FALSE(Loading::readCleanedVoice(screenVideo(), "clip0001", matching)); // no cleaned file
    EXPECT_FALSE(Loading::readCleanedVoice(screenVideo(), "primary", SourceSoundLevels{{}, {0.5}, std::nullopt, 2}));
}

TEST_F(SoundLevelLoading, ALoadKeepsWhatItReadAndAnswersFromItAfter) {
    TestSupport::OwnCacheFolder cacheHome;
    const Loading::Source source = *resolve("primary");
    const auto read = TestSupport::blockOn(Loading::load(source));
    ASSERT_TRUE(read);
    const SoundLevelCache kept(SoundLevelCache::standardFolder());
    const SoundLevelCache::Reading reading{source.file, int(source.kind), source.duration};
    EXPECT_EQ(kept.read(reading), read);
    // What is kept is what the next load answers: the sound is not read again.
    const SourceSoundLevels planted{std::vector<double>(480, 0.125), {}, std::nullopt, 2};
    kept.write(reading, planted);
    EXPECT_EQ(TestSupport::blockOn(Loading::load(source)), planted);
}

// Sound read only in part is shown as far as it was read, but nothing of it is kept: every opening reads the file
// again, so a fault that passes (a disk that answers again, a decoder installed) costs no lasting silence. A track
// whose reading fails outright is such a fault too, not a silent track.
TEST_F(SoundLevelLoading, ALoadKeepsOnlySoundItReadWhole) {
    using TestSupport::SoundDamage;
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> write;
        bool kept;
    };
    auto damaged = [](std::optional<SoundDamage> damage) {
        return [damage](const fs::path& file) { TestSupport::writeFragmentedTone(file, damage); };
    };
    const Case cases[] = {
        {"whole", damaged(std::nullopt), true},
        {"packets overwritten", damaged(SoundDamage::packetsOverwritten), false},
        {"a fragment header broken", damaged(SoundDamage::fragmentHeaderBroken), false},
        {"the other track in a codec no decoder here reads", TestSupport::writeToneBesideAnUndecodableTrack, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::OwnCacheFolder cacheHome;
        const fs::path file = *folder_ / "Damaged.m4a";
        c.write(file);
        const Loading::Source source{file, Kind::recording, 3.0, ""};
        for (int opening = 0; opening < 2; ++opening) {
            const auto levels = TestSupport::blockOn(Loading::load(source));
            ASSERT_TRUE(levels);
            ASSERT_EQ(levels->voice.size(), 480u);
            // The first second reads whatever follows.
            EXPECT_GT(loudest({levels->voice.begin(), levels->voice.begin() + 150}), 0.3);
        }
        const SoundLevelCache kept(SoundLevelCache::standardFolder());
        EXPECT_EQ(kept.read({file, int(Kind::recording), 3.0}).has_value(), c.kept);
    }
}
