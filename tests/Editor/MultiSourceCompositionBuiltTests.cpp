#include "Editor/Media/MultiSourceCompositionBuilt.h"

#include "Editor/Media/VideoCompositionFrames.h"

#include "Editor/Compositor/VideoBackgroundCompositionInstruction.h"
#include "tests/support/BlockOn.h"

#include "CaptionTestSupport.h"
#include "CompositionDump.h"
#include "TimelineTestSupport.h"
#include "VoiceTestMedia.h"
#include "tests/support/FfmpegTool.h"
#include "tests/support/IndexedMovie.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using namespace Editor;
using Platform::AssetTrack;
using Platform::MediaTime;
using TimelineTest::audioClip;
using TimelineTest::clip;
using TimelineTest::zoomRegion;
namespace fs = std::filesystem;
namespace Sources = Editor::MultiSourceComposition;

namespace {

void writeTone(const fs::path& to, double seconds) {
    ASSERT_EQ(TestSupport::runFfmpeg({"-f", "lavfi", "-i",
                                      QString("sine=frequency=500:sample_rate=48000:duration=%1").arg(seconds), "-ac",
                                      "1", "-c:a", "aac", TestSupport::arg(to)}),
              "");
}

TimelineClip from(TimelineClip c, std::optional<std::string> source, TimelineRecordingSound sound = {}) {
    c.source = std::move(source);
    if (!sound.isDefault()) c.sound = sound;
    return c;
}

TimelineSource videoSource(std::string id, TimelineSource::Kind kind, std::string extension) {
    TimelineSource source;
    source.id = std::move(id);
    source.kind = kind;
    source.fileExtension = std::move(extension);
    source.displayName = "Clip " + source.id;
    return source;
}

// A recording with a microphone and a system-audio track and a facecam, an added recording with a microphone, an
// added video file with stereo sound, a voiceover take and a song.
class MediaMultiSourceBuild : public testing::Test {
protected:
    void SetUp() override {
        VoiceTestMedia::writeRecording(primary(), {1, 2}, 6);
        TestSupport::writeIndexedMovie(dir / "Take.facecam.mov", {.frames = 180});
        writeTone(dir / "Take.source-primary.voice-clean.m4a", 6);
        VoiceTestMedia::writeRecording(dir / "Take.source-rec1.mov", {1}, 3);
        VoiceTestMedia::writeRecording(dir / "Take.source-file1.mp4", {2}, 3);
        writeTone(dir / "Take.source-vo1.m4a", 4);
        writeTone(dir / "Take.source-song.m4a", 10);

        TimelineRecordingSound halfCleaned{.micVolume = 0.5, .voiceCleanup = true};
        TimelineRecordingSound micMuted{.micMuted = true};
        TimelineRecordingSound loudSystem{.systemVolume = 1.5};
        edits.clipList = SharedList<TimelineClip>(
            {from(clip(0, 2, 1, 1), {}, halfCleaned), from(clip(0, 1, 1, 2), "rec1"),
             from(clip(0, 2, 2, 3), "file1", loudSystem), from(clip(3, 5, 1, 4), {}, micMuted)});
        edits.sources = SharedList<TimelineSource>({videoSource("rec1", TimelineSource::Kind::recording, "mov"),
                                                    videoSource("file1", TimelineSource::Kind::file, "mp4")});
        edits.zoomRegions = SharedList<TimelineZoomRegion>({zoomRegion(1, 0.5, 1.5), zoomRegion(2, 0.2, 0.8, "rec1")});
        TimelineAudioSource vo1{"vo1", TimelineAudioSource::Kind::voiceover, "m4a", "Take 1"};
        TimelineAudioSource song{"song", TimelineAudioSource::Kind::file, "m4a", "Song"};
        edits.audioSources = SharedList<TimelineAudioSource>({vo1, song});
        edits.audioClips = SharedList<TimelineAudioClip>({audioClip(1, 0, 2, 5, 1, "vo1")});
        edits.musicClips = SharedList<TimelineAudioClip>({audioClip(0, 0, 10, 6, 1, "song")});

        options.styling.paddingRatio = 0.05;
        options.cropSelection = VideoCropSelection{};
        options.cropSelection->normalizedRect = {0.25, 0.25, 0.5, 0.5};
        options.facecamVideoURL = dir / "Take.facecam.mov";
        options.facecamOffsetMs = 500;
    }

    fs::path primary() const { return dir / "Take.mp4"; }
    Sources::Built build(bool includeAudio = true, std::optional<MediaTime> frameDuration = std::nullopt,
                         bool requireCleaned = false) const {
        return Sources::build(primary(), 6, edits, options, includeAudio, frameDuration, requireCleaned);
    }
    static const VideoBackgroundCompositionInstruction& mainInstruction(const Sources::Built& built) {
        return dynamic_cast<const VideoBackgroundCompositionInstruction&>(*built.videoComposition.instructions.at(0));
    }

    TestSupport::TempDir dir;
    TimelineEditSnapshot edits;
    VideoExportOptions options;
};

} // namespace

TEST_F(MediaMultiSourceBuild, LaysEverySourceAndRowInOrderWithLevelsAndOneInstructionOverTheWholeOutput) {
    auto built = TestSupport::blockOn(Sources::make(primary(), 6, edits, options, true, std::nullopt, false));
    ASSERT_EQ(built.sources.size(), 3u);
    ASSERT_EQ(built.audioAssets.size(), 3u); // the take and the song, then the recording's cleaned voice
    EXPECT_EQ(built.audioAssets[2]->path().filename(), "Take.source-primary.voice-clean.m4a");
    EXPECT_EQ(built.renderSize, built.videoComposition.renderSize);
    CompositionDump::expectMatchesFixture(
        {{"tracks", CompositionDump::composition(built.composition)},
         {"audioMix", CompositionDump::audioMix(built.audioMix)},
         {"videoComposition", CompositionDump::videoComposition(built.videoComposition)}},
        "multi-source");
}

TEST_F(MediaMultiSourceBuild, WithoutAudioOnlyVideoAndFacecamTracksAreMade) {
    auto built = build(false, MediaTime(1001, 30000));
    for (const auto& track : built.composition.tracks()) EXPECT_EQ(track.kind(), AssetTrack::Kind::video);
    EXPECT_FALSE(built.audioMix);
    EXPECT_TRUE(built.audioAssets.empty());
    EXPECT_EQ(built.videoComposition.frameDuration, MediaTime(1001, 30000));
    // The recording's video 1 and facecam 2, then every placed source's tracks: 1, 2, 3 and 4.
    EXPECT_EQ(mainInstruction(built).requiredSourceTrackIDs(), (std::vector<int32_t>{1, 2, 1, 2, 3, 4}));
}

TEST_F(MediaMultiSourceBuild, AMutedClipsRowSilencesEverySourceTrackButNotTheRows) {
    edits.setMuted(TimelineMuteRow::clips, true);
    auto built = build();
    ASSERT_TRUE(built.audioMix);
    int silenced = 0;
    for (const auto& track : built.composition.tracks(AssetTrack::Kind::audio)) {
        const auto* parameters = built.audioMix->parameters(track->trackID());
        ASSERT_TRUE(parameters) << track->trackID();
        if (track->trackID() > 8) continue; // the voice and music rows, after every source's own tracks
        // 1 at time zero, then 0 from each segment's start on.
        for (const auto& change : parameters->changes())
            EXPECT_EQ(change.to, change.start == 0 && change.to == 1 ? 1.0f : 0.0f) << track->trackID();
        EXPECT_EQ(parameters->volume(5.9), 0.0f);
        ++silenced;
    }
    EXPECT_EQ(built.audioMix->parameters(9)->volume(2), 1.0f); // the voice take is not a clip
    EXPECT_EQ(silenced, 4); // recording microphone and system audio, the added recording's and the file's sound
}

TEST_F(MediaMultiSourceBuild, AnUnfinishedCleanupFailsOnlyWhenRequiredAndAnEmptyTimelineBuildsNothing) {
    fs::remove(dir / "Take.source-primary.voice-clean.m4a");
    auto plain = build();
    EXPECT_EQ(plain.audioAssets.size(), 2u); // the uncleaned microphone plays
    try {
        build(true, std::nullopt, true);
        ADD_FAILURE() << "a required clean-up that is not ready must fail";
    } catch (const Sources::Failure& error) {
        EXPECT_EQ(std::string(error.what()), "Voice cleanup hasn't finished for “the recording”. Wait for it in the "
                                             "Sound tab, or turn Voice cleanup off.");
    }
    // A preview shows an empty timeline as nothing: tracks without media under one instruction of 0.001 s.
    edits.clipList = SharedList<TimelineClip>(std::vector<TimelineClip>{});
    auto empty = build();
    EXPECT_EQ(empty.plan.outputDuration, 0);
    for (const auto& track : empty.composition.tracks()) EXPECT_TRUE(track.segments().empty());
    ASSERT_EQ(empty.videoComposition.instructions.size(), 1u);
    EXPECT_EQ(empty.videoComposition.instructions[0]->timeRange().duration, MediaTime(1, 600));
}

TEST_F(MediaMultiSourceBuild, ATimelineOfAddedClipsOnlyStillTakesItsFrameAndSizeFromTheRecording) {
    edits.clipList = SharedList<TimelineClip>({from(clip(0, 1, 1, 1), "file1")});
    options.cropSelection.reset();
    auto built = build(false);
    ASSERT_EQ(built.sources.size(), 2u);
    EXPECT_FALSE(built.sources[0].id);
    EXPECT_TRUE(built.composition.tracks()[0].segments().empty()); // the recording's video, placed first and empty
    EXPECT_EQ(built.videoComposition.frameDuration, MediaTime(60, 600)); // the recording's 10 frames a second
    const auto& main = mainInstruction(built);
    EXPECT_EQ(main.fields().sourceTrackID, 1);
    EXPECT_EQ(main.fields().normalizedSize, (Size{64, 48}));
    ASSERT_EQ(main.sourceInstructions.count("file1"), 1u);
    EXPECT_EQ(main.candidates(0.5).front(), main.sourceInstructions.at("file1").get());
}

TEST_F(MediaMultiSourceBuild, OnlyTheFirstTrackOfAnAddedFileTakesItsCleanedVoiceAndBothFollowTheSystemLevel) {
    VoiceTestMedia::writeRecording(dir / "Take.source-file1.mp4", {1, 2}, 3);
    writeTone(dir / "Take.source-file1.voice-clean.m4a", 3);
    edits.clipList = SharedList<TimelineClip>(
        {from(clip(0, 2, 1, 1), "file1", {.micVolume = 0.2, .systemVolume = 0.5, .voiceCleanup = true})});
    edits.audioClips = {};
    edits.musicClips = {};
    auto built = build();
    // The recording's two tracks (placed, empty), then the file's video and its two audio tracks.
    auto tracks = built.composition.tracks(AssetTrack::Kind::audio);
    ASSERT_EQ(tracks.size(), 4u);
    EXPECT_EQ(tracks[2]->segments().back().asset->path().filename(), "Take.source-file1.voice-clean.m4a");
    EXPECT_EQ(tracks[3]->segments().back().asset->path().filename(), "Take.source-file1.mp4");
    ASSERT_TRUE(built.audioMix);
    for (const auto* track : {tracks[2], tracks[3]})
        EXPECT_EQ(built.audioMix->parameters(track->trackID())->volume(1), 0.5f) << track->trackID();
}

TEST_F(MediaMultiSourceBuild, CaptionsOnAreOnePlanSharedByEveryInstruction) {
    edits.captions =
        TimelineCaptions{true, TimelineCaptionStyle::box, {CaptionTest::transcript(CaptionTest::evenWords({3, 4, 5}))}};
    auto on = build(false);
    const auto& main = mainInstruction(on);
    ASSERT_TRUE(main.captions);
    ASSERT_EQ(main.sourceInstructions.size(), 2u);
    for (const auto& [id, nested] : main.sourceInstructions) EXPECT_EQ(nested->captions, main.captions) << id;

    edits.captions->on = false;
    auto off = build(false);
    EXPECT_FALSE(mainInstruction(off).captions);
    for (const auto& [id, nested] : mainInstruction(off).sourceInstructions) EXPECT_FALSE(nested->captions) << id;
}

TEST(MediaMultiSourceFrames, EachOutputTimeShowsTheFrameOfTheSourceThatPlaysThen) {
    TestSupport::TempDir dir;
    TestSupport::writeIndexedMovie(dir / "Take.mp4", {.frames = 90});
    TestSupport::writeIndexedMovie(dir / "Take.source-file1.mp4", {.frames = 90});
    TimelineEditSnapshot edits;
    edits.clipList = SharedList<TimelineClip>(
        {clip(0, 1, 1, 1), from(clip(2, 3, 1, 2), "file1"), from(clip(0.5, 1.5, 1, 3), "file1"), clip(1, 2, 2, 4)});
    edits.sources = SharedList<TimelineSource>({videoSource("file1", TimelineSource::Kind::file, "mp4")});
    auto built = Sources::build(dir / "Take.mp4", 3, edits, VideoExportOptions{}, false, std::nullopt, false);
    VideoCompositionFrames frames(built.composition, built.videoComposition);
    struct Case {
        double output;
        int frame;
    };
    // The recording 0–1 s, the file 2–3 s then 0.5–1.5 s, the recording 1–2 s at double speed.
    for (auto [output, frame] : {Case{0.5, 15}, Case{1.5, 75}, Case{2.5, 30}, Case{3.25, 45}})
        EXPECT_EQ(TestSupport::frameIndex(frames.frameAt(MediaTime::makeWithSeconds(output, 600))), frame) << output;
}
