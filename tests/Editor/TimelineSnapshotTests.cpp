#include "TimelineTestSupport.h"

#include "Editor/Timeline/TimelineJsonWriter.h"
#include "Editor/Timeline/TimelineLegacyClips.h"
#include "tests/support/NonFinite.h"

#include <nlohmann/json.hpp>

#include <limits>
#include <unordered_set>

using namespace TimelineTest;

namespace {

using TestSupport::infinity;
using TestSupport::notANumber;

TEST(TimelineRecords, SpanNormalized) {
    struct Case {
        TimelineSpan span;
        double duration, minimum;
        TimelineSpan expected;
    };
    for (auto [span, duration, minimum, expected] : {
             Case{{2, 5}, 0, 0.5, {0, 0}},
             {{2, 5}, -1, 0.5, {0, 0}},
             {{2, 5}, infinity, 0.5, {0, 0}},
             {{2, 5}, notANumber, 0.5, {0, 0}},
             {{2, 2.001}, 10, 0, {2, 2.01}},
             {{2, 2.001}, 10, notANumber, {2, 2.01}},
             {{9.9, 12}, 10, 0.5, {9.5, 10}},
             {{1, 2}, 0.3, 0.5, {0, 0.3}},
             {{-3, 4}, 10, 1, {0, 4}},
             {{6, 3}, 10, 1, {6, 7}},
         }) {
        EXPECT_EQ(span.normalized(duration, minimum), expected)
            << span.start << "–" << span.end << " in " << duration << " min " << minimum;
    }
}

TEST(TimelineRecords, CameraLayoutAndDefaultSound) {
    TimelineClip c = clip(0, 1);
    EXPECT_EQ(c.cameraLayout(), TimelineCameraLayout::bubble);
    c.cameraHidden = true;
    c.cameraFullScreen = true;
    EXPECT_EQ(c.cameraLayout(), TimelineCameraLayout::hidden);
    c.cameraHidden = false;
    EXPECT_EQ(c.cameraLayout(), TimelineCameraLayout::fullScreen);
    c.setCameraLayout(TimelineCameraLayout::bubble);
    EXPECT_FALSE(c.cameraHidden || c.cameraFullScreen);
    c.setCameraLayout(TimelineCameraLayout::hidden);
    EXPECT_EQ(c.cameraHidden, true);
    EXPECT_FALSE(c.cameraFullScreen);

    EXPECT_TRUE(TimelineRecordingSound{}.isDefault());
    EXPECT_EQ(TimelineRecordingSound::defaultSound, TimelineRecordingSound{});
    for (auto sound : {TimelineRecordingSound{0.9999, false, 1, false, false},
                       {1, true, 1, false, false},
                       {1, false, 1.1, false, false},
                       {1, false, 1, true, false},
                       {1, false, 1, false, true}}) {
        EXPECT_FALSE(sound.isDefault());
    }
}

TEST(TimelineRecords, EqualityAndHashTakeEveryMember) {
    TimelineEditSnapshot a;
    a.clipList = {clip(0, 10, 1, 1)};
    a.clipListDuration = 10;
    TimelineEditSnapshot b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<TimelineEditSnapshot>{}(a), std::hash<TimelineEditSnapshot>{}(b));
    b.clipListDuration = 0;
    EXPECT_NE(a, b);
    EXPECT_NE(std::hash<TimelineEditSnapshot>{}(a), std::hash<TimelineEditSnapshot>{}(b));

    TimelineZoomRegion zoom;
    zoom.id = id(1);
    TimelineZoomRegion other = zoom;
    other.id = id(2);
    EXPECT_NE(zoom, other);
    // An absent optional and a present default differ.
    TimelineZoomRegion soft = zoom;
    soft.softness = 0;
    std::unordered_set<TimelineZoomRegion> zooms{zoom, other, soft, zoom};
    EXPECT_EQ(zooms.size(), 3u);
    EXPECT_EQ(std::hash<double>{}(0.0), std::hash<double>{}(-0.0)); // equal numbers hash alike
}

TEST(TimelineRecords, CopiesShareListsUntilOneChanges) {
    TimelineEditSnapshot a;
    a.zoomRegions = std::vector<TimelineZoomRegion>(100);
    a.audioClips = {audioClip(0, 0, 1, 1)};
    TimelineEditSnapshot b = a;
    b.audioClips.edit()[0].volume = 0.5;
    EXPECT_TRUE(b.zoomRegions.sharesStorageWith(a.zoomRegions));
    EXPECT_FALSE(b.audioClips.sharesStorageWith(a.audioClips));
    EXPECT_EQ(a.audioClips[0].volume, 1); // the original is untouched
    EXPECT_NE(a, b);
}

TEST(TimelineSnapshotQueries, HasEdits) {
    struct Case {
        const char* name;
        std::function<void(TimelineEditSnapshot&)> change;
        bool hasEdits;
    };
    std::vector<Case> cases = {
        {"empty", [](auto&) {}, false},
        {"audio sources only",
         [](auto& s) {
             s.audioSources = {TimelineAudioSource{"A", {}, "m4a", "A"}};
         },
         false},
        {"captions present but off", [](auto& s) { s.captions = TimelineCaptions{}; }, false},
        {"clip list duration alone", [](auto& s) { s.clipListDuration = 5; }, false},
        {"legacy speed of 1.1",
         [](auto& s) {
             s.clipSpeeds = {{3, 1.1}};
         },
         false},
        {"captions on",
         [](auto& s) {
             s.captions = TimelineCaptions{true, {}, {}};
         },
         true},
        {"an empty clip list", [](auto& s) { s.clipList = std::vector<TimelineClip>{}; }, true},
        {"automatic zooms off alone", [](auto& s) { s.autoZoomsOff = true; }, true},
        {"a zoom", [](auto& s) { s.zoomRegions = {TimelineZoomRegion{}}; }, true},
        {"a split", [](auto& s) { s.clipSplitTimes = {3}; }, true},
        {"legacy speed of 1.2",
         [](auto& s) {
             s.clipSpeeds = {{3, 1.2}};
         },
         true},
        {"a muted row", [](auto& s) { s.setMuted(TimelineMuteRow::music, true); }, true},
        {"recording sound", [](auto& s) { s.recordingSound.voiceCleanup = true; }, true},
        {"a music clip", [](auto& s) { s.musicClips = {audioClip(0, 0, 1, 1)}; }, true},
        {"a hidden automatic zoom", [](auto& s) { s.hiddenAutoZooms = {TimelineZoomRegion{}}; }, true},
    };
    for (const auto& c : cases) {
        TimelineEditSnapshot s;
        c.change(s);
        EXPECT_EQ(s.hasEdits(), c.hasEdits) << c.name;
    }
}

TEST(TimelineSnapshotQueries, ClipSpeedEdits) {
    TimelineEditSnapshot s;
    for (auto [speed, edited] :
         {std::pair{1.1, false}, {1.2, true}, {notANumber, false}, {infinity, false}, {0.5, false}}) {
        s.clipSpeeds = {{3, speed}};
        EXPECT_EQ(s.hasClipSpeedEdits(), edited) << speed;
    }
    s.clipList = std::vector<TimelineClip>{}; // a clip list, even empty, replaces the legacy speeds
    EXPECT_FALSE(s.hasClipSpeedEdits());
    s.clipList = {clip(0, 1, 1), clip(1, 2, 1.3)};
    EXPECT_TRUE(s.hasClipSpeedEdits());
}

TEST(TimelineSnapshotQueries, ChangesPlayback) {
    using Clips = std::vector<TimelineClip>;
    auto fromSource = clip(0, 10);
    fromSource.source = "S1";
    auto hiddenCamera = clip(0, 10);
    hiddenCamera.setCameraLayout(TimelineCameraLayout::hidden);
    struct Case {
        const char* name;
        Clips clips;
        bool changes;
    };
    std::vector<Case> cases = {
        {"the whole recording", {clip(0, 10)}, false},
        {"starts 0.0005 s late", {clip(0.0005, 10)}, false},
        {"starts 0.002 s late", {clip(0.002, 10)}, true},
        {"ends 0.002 s early", {clip(0, 9.998)}, true},
        {"a gap of 0.0008 s", {clip(0, 5), clip(5.0008, 10)}, false},
        {"a gap of 0.002 s", {clip(0, 5), clip(5.002, 10)}, true},
        {"an overlap of 0.002 s", {clip(0, 5), clip(4.998, 10)}, true},
        {"speed 1.1", {clip(0, 10, 1.1)}, false},
        {"speed 1.2", {clip(0, 10, 1.2)}, true},
        {"reordered", {clip(5, 10), clip(0, 5)}, true},
        {"another source", {fromSource}, true},
        {"a camera layout is no playback change", {hiddenCamera}, false},
        {"no clips", {}, false},
    };
    for (const auto& c : cases) {
        TimelineEditSnapshot s;
        s.clipList = c.clips;
        EXPECT_EQ(s.changesPlayback(10), c.changes) << c.name;
    }
    TimelineEditSnapshot legacy;
    EXPECT_FALSE(legacy.changesPlayback(0)); // no duration, no clips
    EXPECT_FALSE(legacy.changesPlayback(10));
    legacy.trimRegions = {TimelineTrimRegion{id(1), {0, 1}}};
    EXPECT_TRUE(legacy.changesPlayback(10));
}

TEST(TimelineSnapshotQueries, MutedRowsStayUniqueAndSorted) {
    TimelineEditSnapshot s;
    s.setMuted(TimelineMuteRow::voice, true);
    s.setMuted(TimelineMuteRow::voice, true);
    EXPECT_EQ(s.mutedRows, (std::vector{TimelineMuteRow::voice}));
    s.mutedRows = {TimelineMuteRow::voice, TimelineMuteRow::clips, TimelineMuteRow::voice};
    s.setMuted(TimelineMuteRow::music, false);
    EXPECT_EQ(s.mutedRows, (std::vector{TimelineMuteRow::clips, TimelineMuteRow::voice}));
    s.setMuted(TimelineMuteRow::music, true);
    EXPECT_EQ(s.mutedRows, (std::vector{TimelineMuteRow::clips, TimelineMuteRow::music, TimelineMuteRow::voice}));
    EXPECT_TRUE(s.isMuted(TimelineMuteRow::music));
    s.setMuted(TimelineMuteRow::clips, false);
    EXPECT_FALSE(s.isMuted(TimelineMuteRow::clips));
}

TEST(TimelineSnapshotQueries, SetClipsKeepsTheLegacyFormWhenItMatches) {
    TimelineEditSnapshot base;
    base.trimRegions = {TimelineTrimRegion{id(1), {4, 6}}};
    auto derived = base.clips(10); // 0–4 and 6–10, derived ids
    struct Case {
        const char* name;
        std::function<void(std::vector<TimelineClip>&)> change;
        bool storesList;
    };
    std::vector<Case> cases = {
        {"only the ids differ", [](auto& clips) { clips[0].id = id(7); }, false},
        {"a start 0.0004 s off", [](auto& clips) { clips[1].start += 0.0004; }, false},
        {"a speed within the same step", [](auto& clips) { clips[1].speed = 1.1; }, false},
        {"a start 0.0006 s off", [](auto& clips) { clips[1].start += 0.0006; }, true},
        {"a sound of its own", [](auto& clips) { clips[0].sound = TimelineRecordingSound{}; }, true},
        {"a camera layout", [](auto& clips) { clips[0].setCameraLayout(TimelineCameraLayout::fullScreen); }, true},
        {"a stored false camera field is still the bubble", [](auto& clips) { clips[0].cameraHidden = false; }, false},
        {"one clip fewer", [](auto& clips) { clips.pop_back(); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto clips = derived;
        c.change(clips);
        TimelineEditSnapshot s = base;
        s.clipList = {clip(0, 1)};
        s.clipListDuration = 3;
        s.setClips(clips, 10);
        EXPECT_EQ(s.clipList.has_value(), c.storesList);
        EXPECT_EQ(s.clipListDuration, c.storesList ? 10 : 0);
        if (c.storesList) {
            EXPECT_EQ(s.clipList->get(), clips);
        }
    }
}

TEST(TimelineSnapshotQueries, AudioRowOfAClip) {
    TimelineEditSnapshot s;
    s.audioClips = {audioClip(0, 0, 1, 1), audioClip(2, 0, 1, 3)};
    s.musicClips = {audioClip(0, 0, 1, 2), audioClip(5, 0, 1, 3)};
    EXPECT_EQ(s.audioRow(id(1)), TimelineAudioRow::voice);
    EXPECT_EQ(s.audioRow(id(2)), TimelineAudioRow::music);
    EXPECT_EQ(s.audioRow(id(3)), TimelineAudioRow::voice); // on both rows: the voice row wins
    EXPECT_FALSE(s.audioRow(id(4)));
}

TEST(TimelineSnapshotQueries, ContentOnlyForgetsIdsAndClampsCameraLooks) {
    auto make = [](int firstID) {
        TimelineEditSnapshot s;
        TimelineZoomRegion zoom;
        zoom.id = id(firstID);
        zoom.span = {1, 2};
        s.zoomRegions = {zoom};
        s.hiddenAutoZooms = {zoom};
        s.annotationRegions = {TimelineAnnotationRegion{id(firstID + 1), {0, 1}, "Hi", 0, 0, 12}};
        FacecamSettings look;
        look.size = firstID == 1 ? 90 : 40; // clamp to the same size
        s.cameraClips = {TimelineCameraClip{id(firstID + 2), {0, 5}, look}};
        s.trimRegions = {TimelineTrimRegion{id(firstID + 3), {1, 2}}};
        s.clipList = {clip(0, 4, 1, firstID + 4), clip(6, 10, 1, firstID + 5)};
        s.clipList->edit()[0].source = "S1";
        s.audioClips = {audioClip(0, 0, 1, firstID + 6)};
        s.musicClips = {audioClip(0, 0, 1, firstID + 7)};
        return s;
    };
    auto a = make(1), b = make(20);
    ASSERT_NE(a, b);
    EXPECT_EQ(a.contentOnly(), b.contentOnly());
    EXPECT_EQ(TimelineJson::writeSnapshot(a.contentOnly()), TimelineJson::writeSnapshot(b.contentOnly()));
    auto content = a.contentOnly();
    EXPECT_TRUE((*content.clipList)[0].id.isNull());
    EXPECT_EQ(content.cameraClips[0].settings.size, 40);
    EXPECT_EQ(content.clipList->size(), 2u);
    EXPECT_EQ(a.zoomRegions[0].id, id(1)); // the original keeps its ids

    // A clip list the legacy fields can express becomes those fields, but only with a known duration.
    TimelineEditSnapshot expressible;
    expressible.clipList = {clip(0, 4, 1, 1), clip(6, 10, 1.5, 2)};
    expressible.clipListDuration = 10;
    auto legacy = expressible.contentOnly();
    EXPECT_FALSE(legacy.clipList);
    EXPECT_EQ(legacy.clipSplitTimes, (std::vector<double>{4, 6}));
    ASSERT_EQ(legacy.trimRegions.size(), 1u);
    EXPECT_TRUE(legacy.trimRegions[0].id.isNull());
    expressible.clipListDuration = 0;
    auto kept = expressible.contentOnly();
    ASSERT_TRUE(kept.clipList);
    EXPECT_TRUE((*kept.clipList)[1].id.isNull());
}

TEST(TimelineSnapshotQueries, MigrateLegacySettings) {
    auto noCamera = [](const std::optional<std::string>&) { return false; };
    auto everyCamera = [](const std::optional<std::string>&) { return true; };
    auto recordingCamera = [](const std::optional<std::string>& source) { return !source.has_value(); };

    TimelineEditSnapshot base;
    base.trimRegions = {TimelineTrimRegion{id(1), {4, 6}}};
    base.sources = {TimelineSource{"R", TimelineSource::Kind::recording, "mp4", {}, "Take"},
                    TimelineSource{"F", TimelineSource::Kind::file, "mov", {}, "File"}};
    base.audioSources = {TimelineAudioSource{"V", TimelineAudioSource::Kind::voiceover, "m4a", "Voice"},
                         TimelineAudioSource{"M", TimelineAudioSource::Kind::file, "m4a", "Song"}};
    base.audioClips = {audioClip(0, 0, 1, 11, 1, "V"), audioClip(2, 0, 1, 12, 1, "M")};

    {
        SCOPED_TRACE("default sound, cameras shown: nothing changes, not even the voiceover clips");
        auto s = base;
        s.migrateLegacySettings(10, false, everyCamera);
        EXPECT_EQ(s, base);
    }
    {
        SCOPED_TRACE("no usable duration: the legacy settings stay");
        auto s = base;
        s.recordingSound.micMuted = true;
        auto before = s;
        for (double duration : {0.0, -1.0, notANumber, infinity}) s.migrateLegacySettings(duration, true, everyCamera);
        EXPECT_EQ(s, before);
    }
    {
        SCOPED_TRACE("a volume that clamps to the default leaves the clips without a sound");
        auto s = base;
        s.recordingSound.micVolume = 1.4;
        s.migrateLegacySettings(10, false, noCamera);
        EXPECT_TRUE(s.recordingSound.isDefault());
        EXPECT_FALSE(s.clipList); // the derived clips are unchanged, so the legacy form stays
        EXPECT_EQ(s.clips(10), base.clips(10));
    }
    {
        SCOPED_TRACE("sound moves onto recording clips, clean-up onto voiceover clips");
        auto s = base;
        s.recordingSound = {1.4, true, 0.5, false, true};
        auto fromFile = clip(0, 3, 1, 21);
        fromFile.source = "F";
        auto fromTake = clip(0, 3, 1, 22);
        fromTake.source = "R";
        auto withOwnSound = clip(4, 5, 1, 23);
        withOwnSound.sound = TimelineRecordingSound{0.2, false, 1, false, false};
        s.clipList = {clip(0, 4, 1, 20), fromFile, fromTake, withOwnSound};
        s.clipListDuration = 10;
        s.migrateLegacySettings(10, true, recordingCamera);
        TimelineRecordingSound moved{1, true, 0.5, false, true};
        ASSERT_TRUE(s.clipList);
        const auto& clips = s.clipList->get();
        EXPECT_EQ(clips[0].sound, moved);
        EXPECT_FALSE(clips[1].sound);
        EXPECT_EQ(clips[2].sound, moved);
        EXPECT_EQ(clips[3].sound, withOwnSound.sound);
        EXPECT_EQ(clips[0].cameraLayout(), TimelineCameraLayout::hidden);
        EXPECT_EQ(clips[1].cameraLayout(), TimelineCameraLayout::bubble);
        EXPECT_EQ(s.audioClips[0].voiceCleanup, true);
        EXPECT_FALSE(s.audioClips[1].voiceCleanup);
        EXPECT_TRUE(s.recordingSound.isDefault());
    }
}

} // namespace
