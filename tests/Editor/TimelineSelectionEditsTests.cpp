#include "TimelineTestSupport.h"

#include "Editor/TimelineEdits/TimelineEditEvent.h"
#include "Editor/TimelineEdits/TimelineEditReducer.h"

using namespace TimelineTest;
using Editor::TimelineEditReducer::applying;
using Event = TimelineEditEvent;
using Item = TimelineSelectedItem;

namespace {

// Clips 0–10 (id 1) and 10–20 (id 2) of the recording; zooms 12–18 (id 10) on the recording and 0–5 (id 11) on
// source S; a voice clip 13–17 (id 20); a music clip 0–30 (id 30); an annotation (id 40). Nothing selected.
TimelineEditState selectionState() {
    TimelineEditState state = TimelineEditState::empty();
    state.snapshot.setClips(numberedClips({clip(0, 10), clip(10, 20)}), twentySecondRecording);
    state.snapshot.zoomRegions = {zoomRegion(10, 12, 18), zoomRegion(11, 0, 5, "S")};
    state.snapshot.audioClips = {audioClip(13, 0, 4, 20)};
    state.snapshot.musicClips = {audioClip(0, 0, 30, 30, 1, "song")};
    TimelineAnnotationRegion note;
    note.id = id(40);
    note.span = {1, 2};
    state.snapshot.annotationRegions = {note};
    state.statusMessage = "before";
    return state;
}

std::vector<QUuid> ids(const std::vector<TimelineClip>& clips) {
    std::vector<QUuid> result;
    for (const auto& c : clips) result.push_back(c.id);
    return result;
}

TEST(TimelineSelectionEdits, SplitCutsEverySelectedItemUnderThePlayhead) {
    auto state = selectionState();
    state.setSelection({Item::clip(id(2)), Item::zoom(id(10)), Item::audio(id(20))});
    applying(state, Event::SplitSelected{15.5, twentySecondRecording});

    auto clips = state.snapshot.clips(twentySecondRecording);
    ASSERT_EQ(clips.size(), 3u);
    EXPECT_EQ(clips[1].end, 15.5);
    const auto& zooms = state.snapshot.zoomRegions;
    ASSERT_EQ(zooms.size(), 3u);
    EXPECT_EQ(zooms[0], zoomRegion(10, 12, 15.5));
    EXPECT_EQ(zooms[1].span, (TimelineSpan{15.5, 18}));
    EXPECT_EQ(zooms[2].id, id(11));
    const auto& voice = state.snapshot.audioClips;
    ASSERT_EQ(voice.size(), 2u);
    EXPECT_EQ(voice[0].sourceEnd, 2.5);
    EXPECT_EQ(voice[1].start, 15.5);

    EXPECT_EQ(state.selectedItems(),
              (std::vector{Item::clip(clips[2].id), Item::zoom(zooms[1].id), Item::audio(voice[1].id)}));
    EXPECT_EQ(state.statusMessage, "Split at 0:15.");
    expectSoundClipList(clips);
    expectNormalizedRow(voice);
}

TEST(TimelineSelectionEdits, SplitKeepsWhatCannotBeSplit) {
    struct Case {
        std::string what;
        std::vector<Item> selected;
        std::vector<Item> selectedAfter; // with clip 2's right piece written as clip(0)
        bool splits;
    };
    std::vector<Case> cases{
        {"nothing selected", {}, {}, false},
        {"a zoom of another source", {Item::zoom(id(11))}, {Item::zoom(id(11))}, false},
        {"a clip not under the playhead", {Item::clip(id(1))}, {Item::clip(id(1))}, false},
        {"the music clip, the voice clip not under the playhead, a clip that splits",
         {Item::audio(id(20)), Item::clip(id(2)), Item::audio(id(30))},
         {Item::audio(id(20)), Item::clip(QUuid()), Item::audio(QUuid())},
         true},
        {"an audio clip no row holds leaves the selection",
         {Item::audio(id(99)), Item::clip(id(2))},
         {Item::clip(QUuid())},
         true},
    };
    for (const auto& c : cases) {
        auto state = selectionState();
        state.setSelection(c.selected);
        applying(state, Event::SplitSelected{11, twentySecondRecording});
        EXPECT_EQ(!(state.snapshot == selectionState().snapshot), c.splits) << c.what;
        auto selected = state.selectedItems();
        ASSERT_EQ(selected.size(), c.selectedAfter.size()) << c.what;
        for (std::size_t i = 0; i < selected.size(); ++i) {
            EXPECT_EQ(selected[i].kind, c.selectedAfter[i].kind) << c.what;
            if (!c.selectedAfter[i].id.isNull()) {
                EXPECT_EQ(selected[i].id, c.selectedAfter[i].id) << c.what;
            }
        }
        EXPECT_EQ(state.statusMessage, c.splits ? "Split at 0:11." : "Select a clip under the playhead to split it.")
            << c.what;
    }
}

TEST(TimelineSelectionEdits, AZoomTooCloseToItsEdgeStaysWholeAndSelected) {
    auto state = selectionState();
    state.snapshot.zoomRegions.edit()[0].span = {14.96, 18};
    state.setSelection({Item::zoom(id(10)), Item::clip(id(2))});
    applying(state, Event::SplitSelected{15, twentySecondRecording});
    EXPECT_EQ(state.snapshot.zoomRegions.size(), 2u);
    auto clips = state.snapshot.clips(twentySecondRecording);
    EXPECT_EQ(state.selectedItems(), (std::vector{Item::zoom(id(10)), Item::clip(clips[2].id)}));
}

TEST(TimelineSelectionEdits, SplitWithoutAUsableDurationLeavesClipsAndZooms) {
    auto state = selectionState();
    state.setSelection({Item::clip(id(2)), Item::zoom(id(10))});
    applying(state, Event::SplitSelected{15, std::numeric_limits<double>::quiet_NaN()});
    EXPECT_EQ(state.snapshot, selectionState().snapshot);
    EXPECT_EQ(state.statusMessage, "Select a clip under the playhead to split it.");
}

TEST(TimelineSelectionEdits, DeletingTheSelection) {
    struct Case {
        std::string what;
        std::vector<Item> selected;
        std::optional<double> duration;
        std::vector<QUuid> clipsAfter, zoomsAfter;
        std::size_t musicAfter;
        std::string status;
    };
    const std::vector<QUuid> bothClips{id(1), id(2)}, bothZooms{id(10), id(11)};
    std::vector<Case> cases{
        {"nothing", {}, twentySecondRecording, bothClips, bothZooms, 1, "before"},
        {"two zooms",
         {Item::zoom(id(10)), Item::zoom(id(11))},
         twentySecondRecording,
         bothClips,
         {},
         1,
         "Deleted 2 items."},
        {"one clip without a duration", {Item::clip(id(1))}, std::nullopt, bothClips, bothZooms, 1, "before"},
        {"a zoom and a clip without a duration",
         {Item::zoom(id(10)), Item::clip(id(1))},
         std::nullopt,
         bothClips,
         {id(11)},
         1,
         "Deleted zoom."},
        {"a zoom and one already gone",
         {Item::zoom(id(10)), Item::zoom(id(99))},
         twentySecondRecording,
         bothClips,
         {id(11)},
         1,
         "Deleted zoom."},
        {"a clip and a music clip",
         {Item::clip(id(1)), Item::audio(id(30))},
         twentySecondRecording,
         {id(2)},
         bothZooms,
         0,
         "Deleted 2 items."},
        {"one clip", {Item::clip(id(1))}, twentySecondRecording, {id(2)}, bothZooms, 1, "Deleted clip."},
        {"one zoom", {Item::zoom(id(11))}, twentySecondRecording, bothClips, {id(10)}, 1, "Deleted zoom."},
        {"one music clip",
         {Item::audio(id(30))},
         twentySecondRecording,
         bothClips,
         bothZooms,
         0,
         "Deleted audio clip."},
        {"every clip and a zoom",
         {Item::clip(id(1)), Item::clip(id(2)), Item::zoom(id(10))},
         twentySecondRecording,
         bothClips,
         {id(11)},
         1,
         "Cannot delete the only playable clip."},
    };
    for (const auto& c : cases) {
        auto state = selectionState();
        state.setSelection(c.selected);
        applying(state, Event::DeleteSelection{c.duration});
        EXPECT_EQ(ids(state.snapshot.clips(twentySecondRecording)), c.clipsAfter) << c.what;
        std::vector<QUuid> zooms;
        for (const auto& zoom : state.snapshot.zoomRegions) zooms.push_back(zoom.id);
        EXPECT_EQ(zooms, c.zoomsAfter) << c.what;
        EXPECT_EQ(state.snapshot.musicClips.size(), c.musicAfter) << c.what;
        EXPECT_TRUE(state.selectedItems().empty()) << c.what;
        EXPECT_EQ(state.statusMessage, c.status) << c.what;
    }
}

TEST(TimelineSelectionEdits, DeletingAClipMovesTheVoiceRow) {
    auto state = selectionState();
    state.snapshot.audioClips = {audioClip(12, 0, 1, 20)};
    state.setSelection({Item::clip(id(1))});
    applying(state, Event::DeleteSelection{twentySecondRecording});
    EXPECT_EQ(state.snapshot.audioClips[0].start, 2);
}

TEST(TimelineSelectionEdits, ASelectedAnnotationIsDeletedAlone) {
    auto state = selectionState();
    state.select(TimelineRegionKind::annotation, id(40));
    state.additionalSelection = {Item::zoom(id(10)), Item::clip(id(1))};
    applying(state, Event::DeleteSelection{twentySecondRecording});
    EXPECT_TRUE(state.snapshot.annotationRegions.empty());
    EXPECT_EQ(state.snapshot.zoomRegions.size(), 2u);
    EXPECT_EQ(state.snapshot.clips(twentySecondRecording).size(), 2u);
    EXPECT_FALSE(state.selectedKind || state.selectedID || !state.additionalSelection.empty());
    EXPECT_EQ(state.statusMessage, "Deleted annotation.");
}

TEST(TimelineSelectionEdits, WithOnlyACameraClipSelectedItIsTurnedOff) {
    auto state = selectionState();
    TimelineCameraClip first, second;
    first.id = id(50);
    first.span = {0, 10};
    second.id = id(51);
    second.span = {10, 20};
    state.snapshot.cameraClips = {first, second};
    state.selectedCameraClipID = id(51);

    auto withoutDuration = state;
    applying(withoutDuration, Event::DeleteSelection{std::nullopt});
    EXPECT_EQ(withoutDuration, state);

    applying(state, Event::DeleteSelection{twentySecondRecording});
    ASSERT_EQ(state.snapshot.cameraClips.size(), 2u);
    EXPECT_FALSE(state.snapshot.cameraClips[1].settings.enabled);
    EXPECT_EQ(state.snapshot.zoomRegions.size(), 2u);
    EXPECT_EQ(state.statusMessage, "Deleted camera clip.");
}

} // namespace
