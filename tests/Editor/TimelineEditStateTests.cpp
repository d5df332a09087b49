#include "TimelineTestSupport.h"

#include "Editor/TimelineEdits/TimelineEditEvent.h"
#include "Editor/TimelineEdits/TimelineEditState.h"

using namespace TimelineTest;

namespace {

using Item = TimelineSelectedItem;

TimelineEditState stateWithZoomAndAudio() {
    TimelineEditState state = TimelineEditState::empty();
    TimelineZoomRegion zoom;
    zoom.id = id(10);
    state.snapshot.zoomRegions = {zoom};
    state.snapshot.musicClips = {audioClip(0, 0, 1, 20)};
    return state;
}

TEST(TimelineEditState, EmptyState) {
    const auto& state = TimelineEditState::empty();
    EXPECT_EQ(state.snapshot, TimelineEditSnapshot::empty());
    EXPECT_EQ(state.statusMessage,
              "Use shortcuts to edit. Space plays, Z adds a zoom, T splits the clip, S changes its speed.");
    EXPECT_TRUE(state.selectedItems().empty());
}

TEST(TimelineEditState, SelectedItemsLeaveOutStaleAndRepeatedItems) {
    auto state = stateWithZoomAndAudio();
    state.selectedClipID = id(1);
    state.selectedKind = TimelineRegionKind::annotation; // a selected annotation is no item
    state.selectedID = id(30);
    state.selectedAudioClipID = id(20);
    state.selectedCameraClipID = id(40); // never an item
    state.additionalSelection = {Item::zoom(id(10)), Item::zoom(id(11)), Item::audio(id(21)),
                                 Item::clip(id(99)), Item::clip(id(1)),  Item::audio(id(20))};
    EXPECT_EQ(state.selectedItems(),
              (std::vector{Item::clip(id(1)), Item::audio(id(20)), Item::zoom(id(10)), Item::clip(id(99))}));
}

TEST(TimelineEditState, Toggling) {
    auto state = stateWithZoomAndAudio();
    state.toggleSelected(Item::zoom(id(10)));
    EXPECT_EQ(state.selectedKind, TimelineRegionKind::zoom);
    EXPECT_EQ(state.selectedID, id(10));
    EXPECT_TRUE(state.additionalSelection.empty());

    state.toggleSelected(Item::audio(id(20)));
    EXPECT_EQ(state.additionalSelection, (std::vector{Item::audio(id(20))}));
    state.toggleSelected(Item::zoom(id(10))); // removing the primary promotes the other
    EXPECT_FALSE(state.selectedKind);
    EXPECT_EQ(state.selectedAudioClipID, id(20));
    EXPECT_TRUE(state.additionalSelection.empty());

    state.additionalSelection = {Item::zoom(id(77))}; // stale: dropped by the next toggle
    state.toggleSelected(Item::clip(id(5)));
    EXPECT_EQ(state.selectedItems(), (std::vector{Item::audio(id(20)), Item::clip(id(5))}));
}

TEST(TimelineEditState, SelectingRegionsAndClearing) {
    auto state = stateWithZoomAndAudio();
    state.selectedClipID = id(1);
    state.selectedCameraClipID = id(2);
    state.additionalSelection = {Item::clip(id(3))};
    state.select(TimelineRegionKind::trim, id(4));
    EXPECT_EQ(state.selectedKind, TimelineRegionKind::trim);
    EXPECT_FALSE(state.selectedClipID || state.selectedCameraClipID || !state.additionalSelection.empty());
    state.select(TimelineRegionKind::zoom, std::nullopt);
    EXPECT_FALSE(state.selectedKind || state.selectedID);
    state.select(std::nullopt, id(4));
    EXPECT_FALSE(state.selectedKind || state.selectedID);

    state.setSelection({Item::clip(id(1)), Item::clip(id(1)), Item::zoom(id(10))});
    EXPECT_EQ(state.additionalSelection.size(), 2u); // an item equal to the first may remain
    state.clearSelection();
    EXPECT_TRUE(state.selectedItems().empty());
    EXPECT_EQ(state.statusMessage, TimelineEditState::initialStatusMessage);
}

TEST(TimelineEditState, SelectedItemsAndEventsAreValues) {
    EXPECT_NE(Item::clip(id(1)), Item::zoom(id(1)));
    EXPECT_NE(std::hash<Item>{}(Item::clip(id(1))), std::hash<Item>{}(Item::zoom(id(1))));

    TimelineEditEvent split = TimelineEditEvent::SplitClip{4, 30};
    EXPECT_EQ(split, (TimelineEditEvent::SplitClip{4, 30}));
    EXPECT_NE(split, (TimelineEditEvent::SplitClip{4, 31}));
    EXPECT_NE(split, TimelineEditEvent(TimelineEditEvent::SplitSelected{4, 30}));
    EXPECT_EQ(split.value.index(), 4u);
    EXPECT_EQ(TimelineEditEvent(TimelineEditEvent::ClearSelection{}).value.index(), 58u);
    EXPECT_EQ(TimelineEditEvent(TimelineEditEvent::SetTranscript{}).value.index(), 33u);

    TimelineEditEffect effect = TimelineEditEffect::GenerateAutoZooms{"/tmp/a.mp4", 12, {}};
    EXPECT_EQ(effect, (TimelineEditEffect::GenerateAutoZooms{"/tmp/a.mp4", 12, TimelineZoomAnimationPreset::balanced}));
}

TEST(TimelineEditState, SameClipSettings) {
    auto a = clip(0, 5, 1);
    struct Case {
        const char* name;
        std::function<void(TimelineClip&)> change;
        bool same;
    };
    std::vector<Case> cases = {
        {"other range and id", [](auto& c) { c = clip(7, 9, 1); }, true},
        {"speed within the step", [](auto& c) { c.speed = 1.1; }, true},
        {"stored false camera field", [](auto& c) { c.cameraFullScreen = false; }, true},
        {"another speed step", [](auto& c) { c.speed = 1.5; }, false},
        {"another source", [](auto& c) { c.source = "S1"; }, false},
        {"a sound of its own", [](auto& c) { c.sound = TimelineRecordingSound{}; }, false},
        {"another camera layout", [](auto& c) { c.setCameraLayout(TimelineCameraLayout::hidden); }, false},
    };
    for (const auto& c : cases) {
        auto b = a;
        c.change(b);
        EXPECT_EQ(TimelineEditState::sameClipSettings(a, b), c.same) << c.name;
    }
}

} // namespace
