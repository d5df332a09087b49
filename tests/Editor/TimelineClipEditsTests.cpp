#include "TimelineTestSupport.h"

#include "Editor/TimelineEdits/TimelineEditEvent.h"
#include "Editor/TimelineEdits/TimelineEditReducer.h"
#include "tests/support/NonFinite.h"

#include <limits>

using namespace TimelineTest;
using Editor::TimelineEditReducer::applying;
using Event = TimelineEditEvent;

namespace {

using TestSupport::notANumber;

// Three 10 s clips of the recording (ids 1–3), voice clips at 9–11 (id 20) and 25–26 (id 21), a music clip at 9
// (id 30), clip 2 selected.
TimelineEditState clipState() {
    TimelineEditState state = TimelineEditState::empty();
    state.snapshot.setClips(numberedClips({clip(0, 10), clip(10, 20), clip(20, 30)}), halfMinuteRecording);
    state.snapshot.audioClips = {audioClip(9, 0, 2, 20), audioClip(25, 5, 6, 21)};
    state.snapshot.musicClips = {audioClip(9, 0, 5, 30, 1, "song")};
    state.selectedClipID = id(2);
    state.statusMessage = "before";
    return state;
}

std::vector<TimelineClip> clipsOf(const TimelineEditState& state) { return state.snapshot.clips(halfMinuteRecording); }

std::vector<double> voiceStarts(const TimelineEditState& state) {
    std::vector<double> starts;
    for (const auto& c : state.snapshot.audioClips) starts.push_back(c.start);
    return starts;
}

TEST(TimelineClipEdits, RefusalsLeaveTheSnapshotAndSayWhyOrNothing) {
    struct Case {
        std::string what;
        Event event;
        std::string status; // "before" when the refusal is silent
    };
    const std::string openVideo = "Open a video before editing clips.";
    std::vector<Case> cases{
        {"split, no duration", Event::SplitClip{5, 0}, openVideo},
        {"split, NaN duration", Event::SplitClip{5, notANumber}, openVideo},
        {"split next to a boundary", Event::SplitClip{10.03, halfMinuteRecording},
         "Move the playhead inside a clip before splitting."},
        {"split exactly on a boundary", Event::SplitClip{20, halfMinuteRecording},
         "Move the playhead inside a clip before splitting."},
        {"cut range too short", Event::DeleteOutputRange{4, 4.0005, halfMinuteRecording},
         "Nothing would be left to play."},
        {"cut everything", Event::DeleteOutputRange{-1, 31, halfMinuteRecording}, "Nothing would be left to play."},
        {"cut after the end", Event::DeleteOutputRange{31, 40, halfMinuteRecording}, "Nothing would be left to play."},
        {"cut, no duration", Event::DeleteOutputRange{3, 8, -1}, openVideo},
        {"trim outward", Event::TrimClip{id(2), true, 5, halfMinuteRecording}, "That clip can't be trimmed further."},
        {"trim, unknown clip", Event::TrimClip{id(9), true, 12, halfMinuteRecording}, "before"},
        {"trim, no duration", Event::TrimClip{id(2), true, 12, 0}, "before"},
        {"speed, same step", Event::SetClipSpeed{id(2), 1.1, halfMinuteRecording}, "before"},
        {"speed, no duration", Event::SetClipSpeed{id(2), 2, 0}, openVideo},
        {"move to its own place", Event::MoveClip{id(3), 99, halfMinuteRecording}, "before"},
        {"move, no duration", Event::MoveClip{id(3), 0, notANumber}, openVideo},
        {"sounds of unknown clips", Event::SetClipSounds{{{id(9), {0.5, true, 1, false, false}}}, halfMinuteRecording},
         "before"},
        {"sounds already default", Event::SetClipSounds{{{id(1), {}}}, halfMinuteRecording}, "before"},
        {"layout already bubble", Event::SetClipCameraLayout{id(1), TimelineCameraLayout::bubble, halfMinuteRecording},
         "before"},
        {"layout of an unknown clip",
         Event::SetClipCameraLayout{id(9), TimelineCameraLayout::hidden, halfMinuteRecording}, "before"},
        {"add, no duration", Event::AddClip{clip(0, 5, 1, 8), {}, {}, 0, std::nullopt}, "before"},
        {"delete an unknown clip", Event::DeleteClip{id(9), halfMinuteRecording}, "before"},
        {"delete, no duration", Event::DeleteClip{id(1), 0}, "before"},
    };
    for (const auto& c : cases) {
        auto state = clipState();
        auto effects = applying(state, c.event);
        EXPECT_TRUE(effects.empty()) << c.what;
        EXPECT_EQ(state.snapshot, clipState().snapshot) << c.what;
        EXPECT_EQ(state.statusMessage, c.status) << c.what;
        EXPECT_EQ(state.selectedClipID, id(2)) << c.what;
    }
}

TEST(TimelineClipEdits, SplitKeepsTheSelectionOnTheLeftPiece) {
    auto state = clipState();
    applying(state, Event::SplitClip{15, halfMinuteRecording});
    auto clips = clipsOf(state);
    ASSERT_EQ(clips.size(), 4u);
    EXPECT_EQ(clips[1].id, id(2));
    EXPECT_EQ(clips[1].end, 15);
    EXPECT_EQ(clips[2].start, 15);
    EXPECT_NE(clips[2].id, id(2));
    EXPECT_EQ(state.selectedClipID, id(2));
    EXPECT_EQ(state.statusMessage, "before");
    EXPECT_EQ(state.snapshot.audioClips, clipState().snapshot.audioClips); // a split moves no output time
    expectSoundClipList(clips);
}

TEST(TimelineClipEdits, CuttingAnOutputRangeMovesTheVoiceRowOnly) {
    auto state = clipState();
    applying(state, Event::DeleteOutputRange{8, 3, halfMinuteRecording}); // ends in either order
    auto clips = clipsOf(state);
    ASSERT_EQ(clips.size(), 4u);
    EXPECT_EQ(clips[0].end, 3);
    EXPECT_EQ(clips[1].start, 8);
    EXPECT_DOUBLE_EQ(TimelineClipList::outputDuration(clips), 25);
    EXPECT_EQ(voiceStarts(state), (std::vector<double>{4, 20}));
    EXPECT_EQ(state.snapshot.musicClips, clipState().snapshot.musicClips);

    // Past the end, the voice row is cut only up to the old output end: the clip at 25 moves by 30 − 22 = 8.
    auto past = clipState();
    applying(past, Event::DeleteOutputRange{22, 40, halfMinuteRecording});
    EXPECT_DOUBLE_EQ(TimelineClipList::outputDuration(clipsOf(past)), 22);
    EXPECT_EQ(voiceStarts(past), (std::vector<double>{9}));
}

TEST(TimelineClipEdits, DeletingClipsRipplesTheirOutputSpans) {
    auto state = clipState();
    state.additionalSelection = {TimelineSelectedItem::clip(id(1)), TimelineSelectedItem::zoom(id(1))};
    applying(state, Event::DeleteClip{id(2), halfMinuteRecording});
    auto before = clipsOf(clipState());
    EXPECT_EQ(clipsOf(state), (std::vector{before[0], before[2]}));
    EXPECT_FALSE(state.selectedClipID);
    EXPECT_EQ(state.additionalSelection.size(), 2u); // the other clip and the zoom stay selected
    // The voice clip at 9–11 loses what played over the deleted 10–20; the one at 25 comes 10 s earlier.
    ASSERT_EQ(state.snapshot.audioClips.size(), 2u);
    EXPECT_EQ(state.snapshot.audioClips[0].sourceEnd, 1);
    EXPECT_EQ(voiceStarts(state), (std::vector<double>{9, 15}));
}

TEST(TimelineClipEdits, TheOnlyClipIsNeverDeletedButNoLongerSelected) {
    auto state = TimelineEditState::empty();
    state.snapshot.setClips({clip(0, 10, 1, 1)}, halfMinuteRecording);
    state.selectedClipID = id(1);
    auto before = state.snapshot;
    applying(state, Event::DeleteClip{id(1), halfMinuteRecording});
    EXPECT_EQ(state.statusMessage, "Cannot delete the only playable clip.");
    EXPECT_EQ(state.snapshot, before);
    EXPECT_FALSE(state.selectedClipID);
}

TEST(TimelineClipEdits, TrimmingRipplesTheVoiceRowByWhatTheClipLost) {
    struct Case {
        bool leadingEdge;
        double to;
        std::vector<double> voiceStarts; // of the voice clips at 5 and 12, over clips 0–10 and 10–30
    };
    // Trailing edge of 0–10 to 6 cuts 6–10 out of the voice row; the leading edge to 4 cuts 0–4.
    for (const auto& c : std::vector<Case>{{false, 6, {5, 8}}, {true, 4, {1, 8}}}) {
        auto state = clipState();
        state.snapshot.setClips(numberedClips({clip(0, 10), clip(10, 30)}), halfMinuteRecording);
        state.snapshot.audioClips = {audioClip(5, 0, 0.5, 20), audioClip(12, 0, 1, 21)};
        applying(state, Event::TrimClip{id(1), c.leadingEdge, c.to, halfMinuteRecording});
        EXPECT_DOUBLE_EQ(TimelineClipList::outputLength(clipsOf(state)[0]), 6);
        EXPECT_EQ(voiceStarts(state), c.voiceStarts) << "leading " << c.leadingEdge;
    }
}

TEST(TimelineClipEdits, TrimBackToTheLegacyFormStillMovesTheVoiceRow) {
    // The legacy fields play 0–20; the clip list plays the whole recording under a fresh id. Trimming it to 20
    // stores the list back in legacy form, whose clip carries a derived id: the voice row must follow all the same.
    auto state = TimelineEditState::empty();
    TimelineTrimRegion trim;
    trim.id = id(50);
    trim.span = {20, 30};
    state.snapshot.trimRegions = {trim};
    state.snapshot.setClips({clip(0, 30, 1, 1)}, halfMinuteRecording);
    ASSERT_TRUE(state.snapshot.clipList);
    state.snapshot.audioClips = {audioClip(31, 0, 1, 20)}; // voice may run past the video
    applying(state, Event::TrimClip{id(1), false, 20, halfMinuteRecording});
    EXPECT_FALSE(state.snapshot.clipList);
    EXPECT_EQ(voiceStarts(state), (std::vector<double>{21}));
}

TEST(TimelineClipEdits, SpeedChangeShiftsLaterClipsButNotTheVoiceRow) {
    auto state = clipState();
    applying(state, Event::SetClipSpeed{id(1), 1.9, halfMinuteRecording});
    EXPECT_EQ(clipsOf(state)[0].speed, 2);
    EXPECT_DOUBLE_EQ(TimelineClipList::outputDuration(clipsOf(state)), 25);
    EXPECT_EQ(state.snapshot.audioClips, clipState().snapshot.audioClips);
}

TEST(TimelineClipEdits, AddingAClipOfAnotherSource) {
    TimelineSource source;
    source.id = "S1";
    source.displayName = "Demo.mov";
    TimelineZoomRegion manual, automatic;
    manual.id = id(40);
    automatic.id = id(41);
    automatic.mode = TimelineZoomMode::automatic;
    struct Case {
        std::optional<int64_t> index;
        std::size_t at;
    };
    for (auto [index, at] : std::vector<Case>{{-3, 0}, {50, 3}, {std::nullopt, 3}, {1, 1}}) {
        auto state = clipState();
        state.snapshot.autoZoomsOff = true;
        state.additionalSelection = {TimelineSelectedItem::zoom(id(1))};
        TimelineClip added = clip(0, 4, 1, 8);
        added.source = "S1";
        applying(state, Event::AddClip{added, source, {manual, automatic}, halfMinuteRecording, index});
        auto clips = clipsOf(state);
        ASSERT_EQ(clips.size(), 4u);
        EXPECT_EQ(clips[at], added);
        EXPECT_EQ(state.snapshot.sources, (std::vector{source}));
        EXPECT_EQ(state.snapshot.zoomRegions, (std::vector{manual}));
        EXPECT_EQ(state.snapshot.hiddenAutoZooms, (std::vector{automatic}));
        EXPECT_EQ(state.selectedItems(), (std::vector{TimelineSelectedItem::clip(id(8))}));
        EXPECT_EQ(state.statusMessage, "Added Demo.mov.");

        applying(state, Event::AddClip{clip(4, 6, 1, 9), source, {}, halfMinuteRecording, std::nullopt});
        EXPECT_EQ(state.snapshot.sources.size(), 1u); // a known source is not added twice
    }
}

TEST(TimelineClipEdits, SoundsAndLayouts) {
    auto state = clipState();
    applying(state,
             Event::SetClipSounds{{{id(1), {1.7, false, 0.4, true, false}}, {id(9), {0.1, true, 1, false, false}}},
                                  halfMinuteRecording});
    EXPECT_EQ(clipsOf(state)[0].sound, (TimelineRecordingSound{1.0, false, 0.4, true, false}));
    applying(state, Event::SetClipSounds{{{id(1), {1.3, false, 1, false, false}}}, halfMinuteRecording});
    EXPECT_FALSE(clipsOf(state)[0].sound); // held to the default, which is stored as absent

    applying(state, Event::SetClipCameraLayout{id(2), TimelineCameraLayout::hidden, halfMinuteRecording});
    EXPECT_EQ(clipsOf(state)[1].cameraHidden, true);
    applying(state, Event::SetClipCameraLayout{id(2), TimelineCameraLayout::fullScreen, halfMinuteRecording});
    EXPECT_FALSE(clipsOf(state)[1].cameraHidden);
    EXPECT_EQ(clipsOf(state)[1].cameraFullScreen, true);
    EXPECT_EQ(state.statusMessage, "before");
}

TEST(TimelineClipEdits, MovingAClipLeavesTheVoiceRow) {
    auto state = clipState();
    applying(state, Event::MoveClip{id(1), 99, halfMinuteRecording});
    auto clips = clipsOf(state);
    EXPECT_EQ((std::vector{clips[0].id, clips[1].id, clips[2].id}), (std::vector{id(2), id(3), id(1)}));
    EXPECT_EQ(state.snapshot.audioClips, clipState().snapshot.audioClips);
}

// Putting back cut source time: the recording plays 0–5 (id 1) and 15–20 (id 2), an added source S plays 4–6.
TimelineEditState cutState() {
    auto state = TimelineEditState::empty();
    TimelineClip other = clip(4, 6, 1, 3);
    other.source = "S";
    state.snapshot.setClips({clip(0, 5, 1, 1), clip(15, 20, 1, 2), other}, halfMinuteRecording);
    state.snapshot.audioClips = {audioClip(5, 0, 1, 20)}; // starts exactly at the cut point
    state.statusMessage = "before";
    return state;
}

TEST(TimelineClipEdits, RestoringCutMaterial) {
    struct Case {
        std::string what;
        std::optional<std::string> source;
        double lo, hi, limit;
        std::vector<std::pair<double, double>> clips; // source ranges afterwards
        double voiceStart;
        std::string status;
    };
    using Ranges = std::vector<std::pair<double, double>>;
    const Ranges unchanged{{0, 5}, {15, 20}, {4, 6}};
    std::vector<Case> cases{
        {"merges the two neighbours", std::nullopt, 7, 9, halfMinuteRecording, {{0, 20}, {4, 6}}, 15, "Restored."},
        {"after the last clip runs to the limit", "S", 7, 8, 12, {{0, 5}, {15, 20}, {4, 12}}, 5, "Restored."},
        {"before the first clip starts at 0", "S", 1, 2, 12, {{0, 5}, {15, 20}, {0, 6}}, 5, "Restored."},
        {"already plays", std::nullopt, 3, 8, halfMinuteRecording, unchanged, 5, "Those words already play."},
        {"no clip of the source", "T", 1, 2, 9, unchanged, 5,
         "Nothing of this video plays any more, so there is nowhere to put it back."},
    };
    for (const auto& c : cases) {
        auto state = cutState();
        applying(state, Event::RestoreVideoGap{c.source, c.lo, c.hi, c.limit, halfMinuteRecording});
        Ranges ranges;
        for (const auto& clip : clipsOf(state)) ranges.emplace_back(clip.start, clip.end);
        EXPECT_EQ(ranges, c.clips) << c.what;
        EXPECT_EQ(state.snapshot.audioClips[0].start, c.voiceStart) << c.what;
        EXPECT_EQ(state.statusMessage, c.status) << c.what;
    }

    auto straddled = cutState();
    straddled.snapshot.audioClips = {audioClip(4, 0, 2, 20)}; // plays across output 5, where the gap opens
    auto before = straddled.snapshot;
    applying(straddled, Event::RestoreVideoGap{std::nullopt, 7, 9, halfMinuteRecording, halfMinuteRecording});
    EXPECT_EQ(straddled.snapshot, before);
    EXPECT_EQ(straddled.statusMessage, "A voice clip now plays across this spot. It can't be put back exactly any "
                                       "more. Use ⌘Z to undo the cut.");

    auto unusable = cutState();
    applying(unusable, Event::RestoreVideoGap{std::nullopt, 7, 9, halfMinuteRecording, 0});
    EXPECT_EQ(unusable, cutState());
}

} // namespace
