#include "Editor/Media/EditorPlaybackComposition.h"

#include "Editor/Compositor/VideoBackgroundCompositionInstruction.h"

#include "tests/support/BlockOn.h"

#include "CompositionDump.h"
#include "TimelineTestSupport.h"
#include "tests/support/IndexedMovie.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Editor;
using Platform::AssetTrack;
using Platform::MediaTime;
using TimelineTest::clip;
using TimelineTest::zoomRegion;
namespace Playback = Editor::EditorPlaybackComposition;

namespace {

CursorTelemetryTrack pointer(bool withSamples) {
    Platform::CursorTelemetryPayload payload;
    payload.width = 320;
    payload.height = 180;
    if (withSamples) payload.samples = {{10, 10, 0, "arrow"}, {20, 20, 500, "arrow"}};
    return CursorTelemetryTrack(payload);
}

} // namespace

TEST(MediaPreviewChoice, TheMultiSourceBuildOnlyForWhatTheRecordingCannotPlayAlone) {
    TimelineEditSnapshot edits;
    edits.clipList = SharedList<TimelineClip>({clip(0, 2), clip(3, 4, 2)});
    EXPECT_EQ(Playback::buildKind(edits), Playback::BuildKind::oneSource);
    edits.setMuted(TimelineMuteRow::voice, true);
    EXPECT_EQ(Playback::buildKind(edits), Playback::BuildKind::oneSource);
    edits.setMuted(TimelineMuteRow::clips, true);
    EXPECT_EQ(Playback::buildKind(edits), Playback::BuildKind::multiSource);
}

TEST(MediaPreviewChoice, APlainLookIsOnlyOneThatDrawsNothingOverTheRecording) {
    using Change =
        std::function<void(VideoExportOptions&, TimelineEditSnapshot&, std::optional<CursorTelemetryTrack>&, bool&)>;
    struct Case {
        const char* what;
        Change change;
        bool plain;
    };
    auto crop = [](Rect rect) {
        VideoCropSelection selection;
        selection.normalizedRect = rect;
        return selection;
    };
    const Case cases[] = {
        {"nothing", [](auto&, auto&, auto&, auto&) {}, true},
        {"a hidden pointer with samples", [](auto&, auto&, auto& p, auto&) { p = pointer(true); }, true},
        {"a visible pointer without samples",
         [](auto& o, auto&, auto& p, auto&) {
             o.cursorOverlay.isVisible = true;
             p = pointer(false);
         },
         true},
        {"a visible pointer without a track", [](auto& o, auto&, auto&, auto&) { o.cursorOverlay.isVisible = true; },
         true},
        {"a crop within 0.0001 of the frame",
         [&](auto& o, auto&, auto&, auto&) {
             o.cropSelection = crop({0.00005, 0, 0.99995, 1.00009});
         },
         true},
        {"a visible pointer with samples",
         [](auto& o, auto&, auto& p, auto&) {
             o.cursorOverlay.isVisible = true;
             p = pointer(true);
         },
         false},
        {"a crop",
         [&](auto& o, auto&, auto&, auto&) {
             o.cropSelection = crop({0, 0, 0.9998, 1});
         },
         false},
        {"padding", [](auto& o, auto&, auto&, auto&) { o.styling.paddingRatio = 0.01; }, false},
        {"corners", [](auto& o, auto&, auto&, auto&) { o.styling.borderRadiusRatio = 0.01; }, false},
        {"a shadow", [](auto& o, auto&, auto&, auto&) { o.styling.shadowIntensity = 0.5; }, false},
        {"a blur", [](auto& o, auto&, auto&, auto&) { o.styling.backgroundBlurRatio = 0.1; }, false},
        {"an inset", [](auto& o, auto&, auto&, auto&) { o.styling.inset.amountRatio = 0.1; }, false},
        {"a background colour",
         [](auto& o, auto&, auto&, auto&) {
             o.styling.background = BackgroundStyle::solid({0, 0, 0, 1});
         },
         false},
        {"a zoom region",
         [](auto&, auto& e, auto&, auto&) { e.zoomRegions = SharedList<TimelineZoomRegion>({zoomRegion(1, 0, 1)}); },
         false},
        {"a facecam", [](auto&, auto&, auto&, auto& f) { f = true; }, false},
    };
    for (const auto& c : cases) {
        VideoExportOptions options;
        TimelineEditSnapshot edits;
        std::optional<CursorTelemetryTrack> track;
        bool facecam = false;
        c.change(options, edits, track, facecam);
        EXPECT_EQ(Playback::isPlainLook(options, edits, track, facecam), c.plain) << c.what;
    }
}

class MediaPreviewBuild : public testing::Test {
protected:
    void SetUp() override {
        TestSupport::writeIndexedMovie(dir / "Take.mp4", {.frames = 150, .tone = true});
        edits.clipList = SharedList<TimelineClip>({clip(0, 1), clip(2, 4, 2)});
    }
    Playback::Composed compose(bool includeAudio = true) const {
        return Playback::compose(dir / "Take.mp4", 5, edits, options, includeAudio);
    }

    TestSupport::TempDir dir;
    TimelineEditSnapshot edits;
    VideoExportOptions options;
};

TEST_F(MediaPreviewBuild, APlainLookPlaysTheCutRecordingWithoutACompositor) {
    auto composed = compose(false);
    EXPECT_FALSE(composed.videoComposition);
    EXPECT_FALSE(composed.audioMix);
    EXPECT_DOUBLE_EQ(composed.outputDuration, 2);
    ASSERT_EQ(composed.composition.tracks().size(), 1u);
    EXPECT_EQ(composed.composition.tracks()[0].kind(), AssetTrack::Kind::video);
    EXPECT_EQ(composed.composition.duration(), MediaTime(1200, 600));
}

TEST_F(MediaPreviewBuild, AStyledLookWithAFacecamDrawsThroughOneInstruction) {
    TestSupport::writeIndexedMovie(dir / "Take.facecam.mov", {.frames = 150});
    options.facecamVideoURL = dir / "Take.facecam.mov";
    options.facecamOffsetMs = 250;
    options.styling.paddingRatio = 0.1;
    auto composed = compose();
    ASSERT_TRUE(composed.videoComposition);
    EXPECT_FALSE(composed.audioMix);
    CompositionDump::expectMatchesFixture(
        {{"tracks", CompositionDump::composition(composed.composition)},
         {"videoComposition", CompositionDump::videoComposition(*composed.videoComposition)}},
        "one-source");
}

TEST_F(MediaPreviewBuild, ThePlayerItemKeepsPitchEndsAtTheOutputAndShowsTheEditedFrames) {
    auto plain = TestSupport::blockOn(Playback::make(dir / "Take.mp4", 5, edits, options, true));
    EXPECT_EQ(plain.item.audioTimePitchAlgorithm, Platform::PlayerItem::AudioTimePitchAlgorithm::spectral);
    EXPECT_EQ(plain.item.playableDuration(), MediaTime(1200, 600));
    EXPECT_TRUE(plain.item.hasAudio());
    EXPECT_FALSE(plain.item.videoFrames); // the recording's own frames

    TestSupport::writeIndexedMovie(dir / "Take.facecam.mov", {.frames = 150});
    options.facecamVideoURL = dir / "Take.facecam.mov";
    auto composited = TestSupport::blockOn(Playback::make(dir / "Take.mp4", 5, edits, options, false));
    ASSERT_TRUE(composited.item.videoFrames);
    EXPECT_FALSE(composited.item.hasAudio());
    EXPECT_EQ(composited.item.effectiveFrameDuration(), MediaTime(20, 600));
    // Output 1.5 s is source 3 s of the sped-up clip: frame 90, in both pictures.
    for (const auto* result : {&plain, &composited}) {
        auto frames = result->item.makeFrameProducer();
        EXPECT_EQ(TestSupport::frameIndex(frames->frameAt(MediaTime(900, 600), {})), 90);
    }
}

TEST_F(MediaPreviewBuild, AStretchNoSourceCoversShowsNothingInsteadOfStoppingThePreview) {
    TestSupport::writeIndexedMovie(dir / "Take.source-short.mp4", {.frames = 30});
    TimelineSource shortFile;
    shortFile.id = "short";
    shortFile.fileExtension = "mp4";
    shortFile.displayName = "Short";
    edits.sources = SharedList<TimelineSource>({shortFile});
    auto added = clip(0, 3);
    added.source = "short";
    edits.clipList = SharedList<TimelineClip>({clip(0, 1), added});
    auto result = TestSupport::blockOn(Playback::make(dir / "Take.mp4", 5, edits, options, false));
    auto frames = result.item.makeFrameProducer();
    EXPECT_EQ(TestSupport::frameIndex(frames->frameAt(MediaTime(900, 600), {})), 15); // the added file's 0.5 s
    EXPECT_TRUE(frames->frameAt(MediaTime(1500, 600), {}).isNull()); // its media ended at 1 s of its 3 s clip
}
