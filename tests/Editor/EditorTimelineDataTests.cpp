#include "Editor/Media/EditorTimelineData.h"

#include "TimelineTestSupport.h"

#include "Editor/TimelinePlan/TimelineExportEditPlan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace Editor;
using TimelineTest::clip;

namespace {
const auto noCamera = [](const std::optional<std::string>&) { return false; };
}

TEST(EditorTimelineData, ClipsShowSnappedSpeedsSourcesAndCameraLayouts) {
    TimelineEditSnapshot edits;
    auto hidden = clip(0, 2, 1.1);
    hidden.cameraHidden = true;
    hidden.cameraFullScreen = true;
    auto added = clip(1, 3, 1.125);
    added.source = "rec";
    auto unknown = clip(0, 1, 3);
    unknown.source = "gone";
    auto odd = clip(0, 1, std::nan(""));
    odd.sound = TimelineRecordingSound{.micVolume = 0.5};
    edits.clipList = SharedList<TimelineClip>({hidden, added, unknown, odd});
    TimelineSource rec;
    rec.id = "rec";
    rec.kind = TimelineSource::Kind::recording;
    rec.displayName = "Other take";
    edits.sources = SharedList<TimelineSource>({rec});
    auto clips =
        EditorTimelineData::clips(edits, 10, [](const auto& id) { return id == std::optional<std::string>("rec"); });
    ASSERT_EQ(clips.size(), 4u);
    EXPECT_EQ(clips[0].speed, 1.0);
    EXPECT_EQ(clips[0].cameraLayout, TimelineCameraLayout::hidden);
    EXPECT_TRUE(clips[0].cameraHidden());
    EXPECT_TRUE(clips[0].isRecording);
    EXPECT_EQ(clips[1].speed, 1.0);
    EXPECT_EQ(clips[1].sourceName, "Other take");
    EXPECT_TRUE(clips[1].isRecording);
    EXPECT_TRUE(clips[1].hasCamera);
    EXPECT_DOUBLE_EQ(clips[1].start, 2 / 1.1); // placed at the stored speed
    EXPECT_EQ(clips[2].speed, 2.0);
    EXPECT_FALSE(clips[2].sourceName);
    EXPECT_FALSE(clips[2].isRecording);
    EXPECT_EQ(clips[3].speed, 1.0);
    EXPECT_EQ(clips[3].index, 3);
    auto changed = clips[3];
    changed.sound.micVolume = 0.4;
    EXPECT_NE(changed, clips[3]);
    EXPECT_TRUE(EditorTimelineData::clips(edits, 0, noCamera).empty());
    EditorClip backwards;
    backwards.start = 5;
    backwards.end = 3;
    EXPECT_EQ(backwards.duration(), 0);
}

TEST(EditorTimelineData, AudioClipsNameTheirSourcesAndEndByTheirRate) {
    TimelineEditSnapshot edits;
    auto voice = TimelineTest::audioClip(1, 0, 2, 1, 0);
    voice.voiceCleanup = true;
    auto music = TimelineTest::audioClip(0, 0, 4, 2);
    music.voiceCleanup = true;
    edits.audioClips = SharedList<TimelineAudioClip>({voice});
    edits.musicClips = SharedList<TimelineAudioClip>({music});
    auto voices = EditorTimelineData::audioClips(edits);
    ASSERT_EQ(voices.size(), 1u);
    EXPECT_EQ(voices[0].name, "Audio");
    EXPECT_FALSE(voices[0].isVoiceover);
    EXPECT_DOUBLE_EQ(voices[0].end, 1 + 2 / 0.05);
    EXPECT_EQ(voices[0].speed, 1.0);
    EXPECT_TRUE(voices[0].voiceCleanup);
    auto musics = EditorTimelineData::musicClips(edits);
    ASSERT_EQ(musics.size(), 1u);
    EXPECT_TRUE(musics[0].isMusic);
    EXPECT_FALSE(musics[0].voiceCleanup);
}

TEST(EditorTimelineData, ZoomPillsAndInspectorFollowThePlanAndThePreset) {
    TimelineEditSnapshot edits;
    edits.clipList = SharedList<TimelineClip>({clip(0, 4), clip(6, 10)});
    edits.zoomRegions =
        SharedList<TimelineZoomRegion>({TimelineTest::zoomRegion(1, 4.5, 5.5), TimelineTest::zoomRegion(2, 3, 7)});
    auto pills = EditorTimelineData::zoomPills(edits, TimelineExportEditPlan::build(10, edits));
    ASSERT_EQ(pills.size(), 1u); // the first lies wholly in the cut
    EXPECT_DOUBLE_EQ(pills[0].start, 3);
    EXPECT_DOUBLE_EQ(pills[0].end, 5);

    TimelineZoomRegion region = TimelineTest::zoomRegion(3, 0, 1);
    region.animationPreset = TimelineZoomAnimationPreset::snappy;
    auto snappy = EditorTimelineData::zoomInspector(region);
    EXPECT_DOUBLE_EQ(snappy.softness, 0.06 / 0.68);
    EXPECT_FALSE(snappy.isSmoothEasing);
    EXPECT_FALSE(snappy.followsCursor);
    region.animationPreset = TimelineZoomAnimationPreset::guided;
    EXPECT_TRUE(EditorTimelineData::zoomInspector(region).followsCursor);
    region.softness = 0.9;
    region.easing = TimelineZoomEasing::easeOut;
    EXPECT_DOUBLE_EQ(EditorTimelineData::zoomInspector(region).softness, 0.9);
    EXPECT_FALSE(EditorTimelineData::zoomInspector(region).isSmoothEasing);
}

// The pills are found through the segments each region overlaps, not by asking every segment: on edits that repeat,
// reorder and overlap stretches of the recording and of added sources, at several speeds, each pill is still the first
// to the last span the whole plan gives for its region.
TEST(EditorTimelineData, ZoomPillsAreWhatTheWholePlanGivesEachRegion) {
    std::mt19937 random(5);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        std::vector<TimelineClip> clips;
        for (int i = 0; i < 40; ++i) {
            const double start = 50 * unit(random);
            auto piece = clip(start, start + 0.01 + 8 * unit(random), TimelineClipSpeed::values[std::size_t(i) % 5]);
            if (i % 4 == 3) piece.source = i % 8 == 3 ? "A" : "B";
            clips.push_back(piece);
        }
        std::vector<TimelineZoomRegion> zooms;
        for (int i = 0; i < 60; ++i) {
            const double start = 55 * unit(random);
            auto zoom = TimelineTest::zoomRegion(i, start, start + (i % 7 == 0 ? 0.0005 : 6 * unit(random)));
            if (i % 5 == 4) zoom.source = i % 10 == 4 ? "A" : "C";
            zooms.push_back(zoom);
        }
        TimelineEditSnapshot edits;
        edits.clipList = SharedList<TimelineClip>(clips);
        edits.zoomRegions = SharedList<TimelineZoomRegion>(zooms);
        std::vector<EditorZoomPill> expected;
        const auto plan = TimelineExportEditPlan::build(60, edits);
        for (const auto& zoom : zooms) {
            auto spans = plan.outputSpans(zoom.span, zoom.source);
            if (!spans.empty()) expected.push_back({zoom.id, spans.front().start, spans.back().end, false});
        }
        EXPECT_EQ(EditorTimelineData::zoomPills(edits, plan), expected);
    }
}

TEST(EditorTimelineData, ExportQualities) {
    EXPECT_EQ(fromRawValue<EditorExportQuality>("1080p"), std::nullopt);
    EXPECT_EQ(fromRawValue<EditorExportQuality>("p1080"), EditorExportQuality::p1080);
    EXPECT_EQ(forShare(EditorExportQuality::source), EditorExportQuality::p1080);
    EXPECT_EQ(forShare(EditorExportQuality::p720), EditorExportQuality::p720);
    EXPECT_EQ(title(EditorExportQuality::p720), "720p");
    EXPECT_EQ(rawValue(EditorExportQuality::source), "source");
}
