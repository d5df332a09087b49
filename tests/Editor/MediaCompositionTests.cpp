#include "Editor/Media/MultiSourceComposition.h"
#include "Editor/Media/SegmentPlacement.h"
#include "Editor/Media/VideoExportRendererEditedAsset.h"
#include "Editor/Media/VideoExportRendererError.h"
#include "Platform/media/composition/VideoFrameSource.h"
#include "tests/support/BlockOn.h"

#include "TimelineTestSupport.h"
#include "tests/support/FfmpegTool.h"
#include "tests/support/IndexedMovie.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace Editor;
using Platform::AssetTrack;
using Platform::MediaTime;
using TimelineTest::clip;
namespace fs = std::filesystem;
namespace Renderer = Editor::VideoExportRenderer;
namespace Sources = Editor::MultiSourceComposition;

namespace {

TimelineEditSnapshot withClips(std::vector<TimelineClip> clips) {
    TimelineEditSnapshot edits;
    edits.clipList = SharedList<TimelineClip>(std::move(clips));
    return edits;
}

// The frame index each video track shows at an output time, by track id.
std::map<int, int> shown(Platform::VideoFrameSource& source, MediaTime time) {
    std::map<int, int> indices;
    for (const auto& frame : source.framesAt(time)) indices[frame.trackID] = TestSupport::frameIndex(frame.image);
    return indices;
}

TimelineSource addedSource(std::string id, TimelineSource::Kind kind, std::string extension = "mp4") {
    TimelineSource source;
    source.id = std::move(id);
    source.kind = kind;
    source.fileExtension = std::move(extension);
    source.displayName = "Clip " + source.id;
    source.facecamOffsetMs = 250;
    return source;
}

} // namespace

TEST(MediaEditedAsset, ASpedUpClipAfterACutShowsExactlyTheRightSourceFrames) {
    TestSupport::TempDir dir;
    TestSupport::writeIndexedMovie(dir / "take.mp4", {.frames = 120});
    auto recording = Platform::Asset::open(dir / "take.mp4");
    // Source 0–1 s as it is, 1–2 s cut, then 2–3 s at double speed.
    auto edits = withClips({clip(0, 1), clip(2, 3, 2)});
    auto edited = Renderer::makeEditedAsset(recording, 4.0, edits, std::nullopt, std::nullopt);
    ASSERT_TRUE(edited.composition);
    EXPECT_DOUBLE_EQ(edited.duration, 1.5);
    EXPECT_EQ(edited.composition->duration(), MediaTime(900, 600));
    Platform::VideoFrameSource frames(*edited.composition);
    int video = *edited.videoTrackID;
    for (int k : {0, 6, 10, 15, 29, 30, 33, 37, 39, 44}) {
        int expected = k < 30 ? k : 60 + 2 * (k - 30);
        EXPECT_EQ(shown(frames, MediaTime(k * 20, 600))[video], expected) << "output frame " << k;
    }
}

TEST(MediaEditedAsset, AnUneditedTimelinePlaysTheRecordingAndAnEmptyOneIsRefused) {
    TestSupport::TempDir dir;
    TestSupport::writeIndexedMovie(dir / "take.mp4", {.frames = 30});
    auto recording = Platform::Asset::open(dir / "take.mp4");
    auto plain = Renderer::makeEditedAsset(recording, 1.0, TimelineEditSnapshot::empty(), std::nullopt, std::nullopt);
    EXPECT_FALSE(plain.composition);
    EXPECT_EQ(plain.recording, recording);
    EXPECT_DOUBLE_EQ(plain.duration, 1.0);
    // With a facecam a composition is built all the same.
    auto withCamera = Renderer::makeEditedAsset(recording, 1.0, TimelineEditSnapshot::empty(), dir / "take.mp4", 0);
    ASSERT_TRUE(withCamera.composition);
    EXPECT_EQ(withCamera.composition->tracks().size(), 2u);
    EXPECT_TRUE(withCamera.facecamVideoTrackID);
    try {
        Renderer::makeEditedAsset(recording, 1.0, withClips({clip(0.2, 0.2005)}), std::nullopt, std::nullopt);
        FAIL() << "an empty timeline was composed";
    } catch (const VideoExportRendererError& error) {
        EXPECT_STREQ(error.what(), "Timeline edits remove the entire recording.");
    }
}

TEST(MediaEditedAsset, AFacecamStartedLaterIsShiftedByItsOffset) {
    TestSupport::TempDir dir;
    TestSupport::writeIndexedMovie(dir / "facecam.mov", {.width = 640, .height = 360, .frames = 300});
    auto facecam = Renderer::facecamSource(dir / "facecam.mov");
    ASSERT_TRUE(facecam);
    auto plan = TimelineExportEditPlan::build(10, withClips({clip(0, 10)}));
    Platform::Composition composition;
    auto placed = Renderer::insertFacecamTrack(composition, facecam, 1500, plan);
    ASSERT_TRUE(placed.trackID);
    EXPECT_EQ(placed.normalizedSize, (Size{640, 360}));
    // Recording time 0–10 s shows facecam time 0–8.5 s from where recording time 1.5 s plays.
    const auto& segments = composition.track(*placed.trackID)->segments();
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_TRUE(segments[0].isEmpty());
    EXPECT_EQ(segments[1].target.start, MediaTime(900, 600));
    EXPECT_EQ(segments[1].source.start, MediaTime::zero());
    EXPECT_EQ(segments[1].source.end(), MediaTime(5100, 600));
    Platform::VideoFrameSource frames(composition);
    EXPECT_TRUE(frames.framesAt(MediaTime(1, 1)).empty());
    EXPECT_EQ(shown(frames, MediaTime(3, 1))[*placed.trackID], 45);

    // A camera held on its side reports its upright size.
    ASSERT_EQ(TestSupport::runFfmpeg({"-i", TestSupport::arg(dir / "facecam.mov"), "-c", "copy", "-metadata:s:v:0",
                                      "rotate=90", TestSupport::arg(dir / "turned.mov")}),
              "");
    auto turned = Renderer::insertFacecamTrack(composition, Renderer::facecamSource(dir / "turned.mov"), 0, plan);
    EXPECT_EQ(turned.normalizedSize, (Size{360, 640}));
    EXPECT_EQ(composition.track(*turned.trackID)->preferredTransform, turned.preferredTransform);

    EXPECT_FALSE(Renderer::insertFacecamTrack(composition, std::nullopt, 1500, plan).trackID);
    EXPECT_EQ(composition.tracks().size(), 2u);
    EXPECT_FALSE(Renderer::facecamSource(std::nullopt));
}

TEST(MediaSegmentPlacement, ClipsToTheTrackAndStretchesToTheSpeed) {
    TestSupport::TempDir dir;
    TestSupport::writeIndexedMovie(dir / "movie.mp4", {.frames = 10});
    auto asset = Platform::Asset::open(dir / "movie.mp4");
    int source = asset->firstTrack(AssetTrack::Kind::video)->trackID;
    auto covering = Platform::MediaTimeRange::fromTo(MediaTime(3, 1), MediaTime(60, 1));
    auto segment = [](double from, double to, double at, double speed) {
        TimelineExportEditPlan::Segment s;
        s.sourceStart = from, s.sourceEnd = to, s.outputStart = at, s.speed = speed;
        return s;
    };
    Platform::Composition composition;
    Platform::CompositionTrack& track = composition.addMutableTrack(AssetTrack::Kind::video);
    // 2–5 s of a track covering 3–60 s, at 10 s and speed 2: 3–5 s lands at 10.5 s and lasts 1 s.
    ASSERT_TRUE(placeSegment(track, asset, source, covering, segment(2, 5, 10, 2)));
    EXPECT_EQ(track.segments().back().target, (Platform::MediaTimeRange{MediaTime(6300, 600), MediaTime(600, 600)}));
    EXPECT_EQ(track.segments().back().source.start, MediaTime(1800, 600));
    // Speed 0 plays at 0.05; 0.001 s of overlap or less is skipped.
    ASSERT_TRUE(placeSegment(track, asset, source, covering, segment(3, 3.1, 11.5, 0)));
    EXPECT_EQ(track.segments().back().target.duration, MediaTime(1200, 600));
    EXPECT_FALSE(placeSegment(track, asset, source, covering, segment(1, 3.001, 20, 1)));
    EXPECT_FALSE(placeSegment(track, asset, source, covering, segment(std::nan(""), 4, 20, 1)));
}

class MediaSourceOpening : public testing::Test {
protected:
    void SetUp() override {
        TestSupport::writeIndexedMovie(primary(), {.frames = 30});
        TestSupport::writeIndexedMovie(dir / "Take.source-rec1.mov", {.frames = 30});
        TestSupport::writeIndexedMovie(dir / "Take.source-rec1.facecam.mov", {.frames = 30});
        std::ofstream(dir / "Take.source-rec1.cursor.json") << "not json";
        TestSupport::writeIndexedMovie(dir / "Take.source-file1.mp4", {.frames = 30});
        TestSupport::writeIndexedMovie(dir / "Take.source-file1.facecam.mov", {.frames = 30});
        edits = withClips(
            {clip(0, 1), source(clip(0, 1), "rec1"), source(clip(0, 1), "file1"), source(clip(0, 1), "gone")});
        edits.sources = SharedList<TimelineSource>({addedSource("rec1", TimelineSource::Kind::recording, "mov"),
                                                    addedSource("file1", TimelineSource::Kind::file)});
    }

    static TimelineClip source(TimelineClip c, std::string id) {
        c.source = std::move(id);
        return c;
    }
    fs::path primary() const { return dir / "Take.mp4"; }
    std::vector<Sources::OpenedSource> open(const Sources::SourceOptions& options = {}) const {
        return Sources::openSources(primary(), edits, options, TimelineExportEditPlan::build(1, edits));
    }
    std::string failure(const Sources::SourceOptions& options = {}) const {
        try {
            open(options);
        } catch (const Sources::Failure& error) {
            return error.what();
        }
        return "";
    }

    TestSupport::TempDir dir;
    TimelineEditSnapshot edits;
};

TEST_F(MediaSourceOpening, OpensTheRecordingFirstThenEachKnownSourceWithItsCompanions) {
    auto opened = TestSupport::blockOn(Sources::open(primary(), edits, {}, TimelineExportEditPlan::build(1, edits)));
    ASSERT_EQ(opened.size(), 3u); // "gone" names no source: skipped
    EXPECT_FALSE(opened[0].id);
    EXPECT_EQ(opened[0].naturalSize, (Size{320, 180}));
    EXPECT_EQ(opened[1].id, "rec1");
    ASSERT_TRUE(opened[1].facecam);
    EXPECT_EQ(opened[1].facecamOffsetMs, 250);
    EXPECT_FALSE(opened[1].cursorTrack); // unreadable telemetry: no pointer, no error
    // A file source gets no companions even when files are named like a recording's.
    EXPECT_EQ(opened[2].id, "file1");
    EXPECT_FALSE(opened[2].facecam);
    EXPECT_FALSE(opened[2].facecamOffsetMs);

    // A facecam turned off in the look keeps the added recording's facecam out.
    FacecamSettings off;
    off.enabled = false;
    auto withoutCamera = open({.facecamFallbackSettings = off});
    EXPECT_FALSE(withoutCamera[1].facecam);
    EXPECT_FALSE(withoutCamera[1].facecamOffsetMs);
}

TEST_F(MediaSourceOpening, MissingAndUnreadableFilesAreNamedForTheUser) {
    // A plan that never plays the recording still opens it first.
    edits.clipList = SharedList<TimelineClip>({source(clip(0, 1), "file1")});
    EXPECT_FALSE(open()[0].id);

    fs::remove(dir / "Take.source-file1.mp4");
    EXPECT_EQ(failure(), "The added clip “Clip file1” is missing from the project folder.");
    ASSERT_EQ(TestSupport::runFfmpeg({"-f", "lavfi", "-i", "sine=duration=1", "-c:a", "aac",
                                      TestSupport::arg(dir / "Take.source-file1.mp4")}),
              "");
    EXPECT_EQ(failure(), "The added clip “Clip file1” can't be read.");

    // Ids and extensions from the document never leave the folder: such a source is missing.
    TestSupport::writeIndexedMovie(dir / "outside.mp4", {.frames = 10});
    for (auto [id, extension] :
         {std::pair{"../outside", "mp4"}, std::pair{"x", "mp4/../../outside.mp4"}, std::pair{"primary", "mp4"}}) {
        edits.sources = SharedList<TimelineSource>({addedSource(id, TimelineSource::Kind::file, extension)});
        edits.clipList = SharedList<TimelineClip>({source(clip(0, 1), id)});
        EXPECT_EQ(failure(), "The added clip “Clip " + std::string(id) + "” is missing from the project folder.");
    }

    fs::remove(primary());
    EXPECT_EQ(failure(), "The recording is missing from the project folder.");
    ASSERT_EQ(
        TestSupport::runFfmpeg({"-f", "lavfi", "-i", "sine=duration=1", "-c:a", "aac", TestSupport::arg(primary())}),
        "");
    EXPECT_EQ(failure(), "The recording can't be read.");
    fs::remove(primary());
    std::ofstream(primary()) << "not a movie";
    EXPECT_EQ(failure(), "The recording can't be read.");
}

TEST(MediaMultiSourceComposition, IsNeededOnlyForWhatTheSingleFileBuildCannotPlay) {
    TimelineEditSnapshot plain = withClips({clip(0, 4), clip(5, 8, 2)});
    plain.mutedRows = {TimelineMuteRow::voice};
    EXPECT_FALSE(Sources::isNeeded(plain));
    auto captionsOff = plain;
    captionsOff.captions = TimelineCaptions{};
    EXPECT_FALSE(Sources::isNeeded(captionsOff));
    auto captionsOn = captionsOff;
    captionsOn.captions->on = true;
    EXPECT_TRUE(Sources::isNeeded(captionsOn));
    auto mutedClips = plain;
    mutedClips.mutedRows = {TimelineMuteRow::clips};
    EXPECT_TRUE(Sources::isNeeded(mutedClips));
    auto clipSound = withClips({clip(0, 4)});
    clipSound.clipList = SharedList<TimelineClip>({[] {
        auto c = clip(0, 4);
        c.sound = TimelineRecordingSound{};
        return c;
    }()});
    EXPECT_TRUE(Sources::isNeeded(clipSound));
    auto added = plain;
    added.sources = SharedList<TimelineSource>({addedSource("a", TimelineSource::Kind::file)});
    EXPECT_TRUE(Sources::isNeeded(added));
    auto audio = plain;
    audio.audioClips = SharedList<TimelineAudioClip>({TimelineTest::audioClip(0, 0, 1, 1)});
    EXPECT_TRUE(Sources::isNeeded(audio));
}

TEST(MediaMultiSourceComposition, FailureTexts) {
    using Kind = Sources::Failure::Kind;
    EXPECT_STREQ(Sources::Failure(Kind::missingAudioFile, "Song").what(),
                 "The audio “Song” is missing from the project folder.");
    EXPECT_STREQ(Sources::Failure(Kind::unreadableAudio, "Song").what(), "The audio “Song” can't be read.");
    EXPECT_STREQ(Sources::Failure(Kind::voiceNotCleaned, "Demo").what(),
                 "Voice cleanup hasn't finished for “Demo”. Wait for it in the Sound tab, or turn Voice cleanup off.");
}
