#include "Editor/Media/CompositionAudioMix.h"

#include "CompositionDump.h"
#include "TimelineTestSupport.h"
#include "tests/support/FfmpegTool.h"
#include "tests/support/IndexedMovie.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Editor;
using Platform::MediaTime;
using TimelineTest::audioClip;
namespace fs = std::filesystem;
namespace Sources = Editor::MultiSourceComposition;

namespace {

void writeTone(const fs::path& to, double seconds, int frequency = 440) {
    ASSERT_EQ(
        TestSupport::runFfmpeg({"-f", "lavfi", "-i",
                                QString("sine=frequency=%1:sample_rate=48000:duration=%2").arg(frequency).arg(seconds),
                                "-ac", "1", "-c:a", "aac", TestSupport::arg(to)}),
        "");
}

TimelineAudioSource audioSource(std::string id, TimelineAudioSource::Kind kind = TimelineAudioSource::Kind::file) {
    TimelineAudioSource source;
    source.id = std::move(id);
    source.kind = kind;
    source.fileExtension = "m4a";
    source.displayName = "Audio " + source.id;
    return source;
}

TimelineAudioClip with(TimelineAudioClip clip, double volume, std::optional<bool> cleanup = {}) {
    clip.volume = volume;
    clip.voiceCleanup = cleanup;
    return clip;
}

class MediaAudioClips : public testing::Test {
protected:
    void SetUp() override {
        writeTone(dir / "Take.source-vo1.m4a", 10);
        writeTone(dir / "Take.source-vo1.voice-clean.m4a", 10, 660);
        writeTone(dir / "Take.source-aud2.m4a", 4, 550);
        writeTone(dir / "Take.source-song.m4a", 6, 330);
        sources = {audioSource("vo1", TimelineAudioSource::Kind::voiceover), audioSource("aud2"), audioSource("song")};
    }

    Sources::AudioClipsMix lay(const std::vector<TimelineAudioClip>& clips, const std::vector<TimelineAudioClip>& music,
                               double videoEnd = 8, std::vector<TimelineMuteRow> muted = {},
                               bool requireCleaned = false) {
        return Sources::insertAudioClips(clips, music, sources, dir / "Take.mp4", videoEnd, muted, requireCleaned,
                                         composition);
    }
    std::string failure(const std::vector<TimelineAudioClip>& clips, bool requireCleaned = false) {
        try {
            lay(clips, {}, 8, {}, requireCleaned);
        } catch (const Sources::Failure& error) {
            return error.what();
        }
        return "";
    }

    TestSupport::TempDir dir;
    std::vector<TimelineAudioSource> sources;
    Platform::Composition composition;
};

} // namespace

// Both rows of a small project: a sped-up voice take cut at the video's end on its cleaned voice, a take a hair
// off normal speed, a muted-by-volume file, a clip the cut leaves too short to look for, and two songs that join
// one run with its fades.
TEST_F(MediaAudioClips, LaysEachClipOnItsOwnTrackWithItsLevelsAndFades) {
    auto laid = lay(
        {
            with(audioClip(5, 0, 10, 1, 2, "vo1"), 1.5, true), // ends at 8 s: 0–6 s laid at 5 s, scaled to 3 s
            with(audioClip(0, 1, 3, 2, 1.0005, "vo1"), 0.5),   // clean-up absent: the plain take, not scaled
            with(audioClip(3, 0, 1, 3, 1, "aud2"), -0.2),      // gain 0
            with(audioClip(7.9995, 0, 1, 4, 1, "ghost"), 1),   // 0.0005 s before the end: skipped, not looked up
        },
        {audioClip(0, 0, 6, 5, 1, "song"), audioClip(6, 0, 6, 6, 1, "song")});
    ASSERT_EQ(laid.assets.size(), 4u);
    EXPECT_EQ(laid.assets[0]->path().filename(), "Take.source-vo1.m4a");
    EXPECT_EQ(laid.assets[3]->path().filename(), "Take.source-vo1.voice-clean.m4a");
    CompositionDump::expectMatchesFixture(
        {{"tracks", CompositionDump::composition(composition)}, {"audioMix", CompositionDump::audioMix(laid.mix)}},
        "audio-clips");
}

TEST_F(MediaAudioClips, MutedRowsSilenceEveryClipAndEveryRampButStillLayThem) {
    auto laid = lay({audioClip(0, 0, 2, 1, 1, "vo1")}, {audioClip(2, 0, 6, 2, 1, "song")}, 8,
                    {TimelineMuteRow::voice, TimelineMuteRow::music});
    ASSERT_TRUE(laid.mix);
    ASSERT_EQ(laid.mix->inputParameters.size(), 2u);
    EXPECT_EQ(composition.tracks().size(), 2u);
    for (const auto& parameters : laid.mix->inputParameters) {
        ASSERT_FALSE(parameters.changes().empty());
        for (const auto& change : parameters.changes()) {
            EXPECT_EQ(change.from, 0);
            EXPECT_EQ(change.to, 0);
        }
    }
}

TEST_F(MediaAudioClips, RowPlaybackWithNoVideoEndPlaysWholeClipsWithTheirFades) {
    auto laid = lay({}, {audioClip(1, 0, 6, 1, 1, "song")}, std::numeric_limits<double>::max());
    ASSERT_TRUE(laid.mix);
    ASSERT_EQ(composition.tracks().size(), 1u);
    EXPECT_EQ(composition.tracks()[0].timeRange().end(), MediaTime(7 * 48000, 48000));
    using Change = Platform::AudioMixInputParameters::Change;
    EXPECT_EQ(laid.mix->inputParameters[0].changes(), (std::vector<Change>{{0, 0, 0, 0}, {1, 3, 0, 1}, {5, 7, 1, 0}}));
}

TEST_F(MediaAudioClips, NothingToLayTouchesNoFileAndMakesNoMix) {
    fs::remove_all(dir / "Take.source-song.m4a");
    auto none = lay({}, {});
    EXPECT_FALSE(none.mix);
    EXPECT_TRUE(none.assets.empty());
    // Every clip skipped, the files opened all the same: no mix, but the assets.
    auto skipped = lay({audioClip(9, 0, 1, 1, 1, "vo1")}, {}, 8);
    EXPECT_TRUE(skipped.assets.empty()); // cut away entirely before its source is looked at
    auto outside = lay({audioClip(0, 20, 30, 1, 1, "vo1")}, {}, 100);
    EXPECT_FALSE(outside.mix);
    EXPECT_EQ(outside.assets.size(), 1u);
    EXPECT_TRUE(composition.tracks().empty());
}

TEST_F(MediaAudioClips, MissingAndUnreadableAudioAndUnfinishedCleanupAreNamedForTheUser) {
    fs::remove(dir / "Take.source-aud2.m4a");
    TestSupport::writeIndexedMovie(dir / "video-only.mp4", {.frames = 10});
    fs::rename(dir / "video-only.mp4", dir / "Take.source-song.m4a");
    fs::remove(dir / "Take.source-vo1.voice-clean.m4a");
    struct Case {
        TimelineAudioClip clip;
        bool requireCleaned;
        std::string text;
    };
    const Case cases[] = {
        {audioClip(0, 0, 1, 1, 1, "ghost"), false, "The audio “ghost” is missing from the project folder."},
        {audioClip(0, 0, 1, 1, 1, "aud2"), false, "The audio “Audio aud2” is missing from the project folder."},
        {audioClip(0, 0, 1, 1, 1, "song"), false, "The audio “Audio song” can't be read."},
        {with(audioClip(0, 0, 1, 1, 1, "vo1"), 1, true), true,
         "Voice cleanup hasn't finished for “Audio vo1”. Wait for it in the Sound tab, or turn Voice cleanup off."},
        {with(audioClip(0, 0, 1, 1, 1, "vo1"), 1, true), false, ""}, // the plain take plays instead
    };
    for (const auto& c : cases) EXPECT_EQ(failure({c.clip}, c.requireCleaned), c.text) << c.clip.source;
    // Ids from the document never name a file outside the folder.
    sources.push_back(audioSource("../Take"));
    EXPECT_EQ(failure({audioClip(0, 0, 1, 1, 1, "../Take")}),
              "The audio “Audio ../Take” is missing from the project folder.");
}
