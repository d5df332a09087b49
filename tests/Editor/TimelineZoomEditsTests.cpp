#include "TimelineTestSupport.h"

#include "Editor/TimelineEdits/TimelineEditEvent.h"
#include "Editor/TimelineEdits/TimelineEditReducer.h"
#include "Editor/TimelineEdits/TimelineZoomEdits.h"
#include "tests/support/NonFinite.h"

#include <cmath>
#include <limits>

using namespace TimelineTest;
using Editor::TimelineEditReducer::applying;
using Event = TimelineEditEvent;

namespace {

using TestSupport::infinity;
using TestSupport::notANumber;

// Two zooms with the same id (only the first is edited), another zoom and an annotation.
TimelineEditState stateWithRegions() {
    TimelineEditState state = TimelineEditState::empty();
    auto automatic = zoomRegion(1, 2, 4);
    automatic.mode = TimelineZoomMode::automatic;
    automatic.sourceClickTimestamp = 2500;
    state.snapshot.zoomRegions = {automatic, zoomRegion(1, 8, 9), zoomRegion(2, 5, 6)};
    TimelineAnnotationRegion note;
    note.id = id(3);
    note.span = {1, 2};
    note.text = "old";
    state.snapshot.annotationRegions = {note};
    state.selectedClipID = id(9);
    state.statusMessage = "before";
    return state;
}

const TimelineZoomRegion& firstZoom(const TimelineEditState& state) { return state.snapshot.zoomRegions[0]; }

TEST(TimelineZoomEdits, DeepenZoomStepsThroughTheDepthsAndWraps) {
    struct Case {
        double from, to;
    };
    for (auto [from, to] : std::vector<Case>{{1.0, 1.25},
                                             {1.25, 1.5},
                                             {1.5, 1.75},
                                             {1.75, 2.0},
                                             {2.0, 1.0},
                                             {1.1, 1.25},
                                             {1.125, 1.25}, // halfway between 1.0 and 1.25: the earlier step wins
                                             {3.0, 1.0},
                                             {5.0, 1.0},
                                             {0.2, 1.25}}) {
        auto state = stateWithRegions();
        state.snapshot.zoomRegions.edit()[0].depth = from;
        applying(state, Event::DeepenZoom{id(1)});
        EXPECT_EQ(firstZoom(state).depth, to) << "from " << from;
    }
}

TEST(TimelineZoomEdits, ValuesAreClampedAndNeverStoredAsNaN) {
    struct Case {
        std::string what;
        Event event;
        double TimelineZoomRegion::*field;
        double expected;
    };
    std::vector<Case> cases{
        {"depth below", Event::UpdateZoomDepth{id(1), 0.5}, &TimelineZoomRegion::depth, 1.0},
        {"depth above", Event::UpdateZoomDepth{id(1), 7}, &TimelineZoomRegion::depth, 5.0},
        {"depth inside", Event::UpdateZoomDepth{id(1), 2.3}, &TimelineZoomRegion::depth, 2.3},
        {"depth NaN", Event::UpdateZoomDepth{id(1), notANumber}, &TimelineZoomRegion::depth, 1.0},
        {"focus x below", Event::UpdateZoomFocus{id(1), -0.2, std::nullopt}, &TimelineZoomRegion::focusX, 0},
        {"focus y above", Event::UpdateZoomFocus{id(1), std::nullopt, 1.4}, &TimelineZoomRegion::focusY, 1},
        {"focus x inside", Event::UpdateZoomFocus{id(1), 0.3, std::nullopt}, &TimelineZoomRegion::focusX, 0.3},
        {"focus y NaN", Event::UpdateZoomFocus{id(1), std::nullopt, notANumber}, &TimelineZoomRegion::focusY, 0},
    };
    for (const auto& c : cases) {
        auto state = stateWithRegions();
        applying(state, c.event);
        EXPECT_EQ(firstZoom(state).*c.field, c.expected) << c.what;
        EXPECT_EQ(state.snapshot.zoomRegions[1], stateWithRegions().snapshot.zoomRegions[1]) << c.what;
        EXPECT_EQ(state.statusMessage, "before") << c.what;
        EXPECT_EQ(state.selectedClipID, id(9)) << c.what;
    }

    auto state = stateWithRegions();
    applying(state, Event::UpdateZoomSoftness{id(1), 1.5});
    EXPECT_EQ(firstZoom(state).softness, 1.0);
    applying(state, Event::UpdateZoomSoftness{id(1), -2});
    EXPECT_EQ(firstZoom(state).softness, 0.0);
    applying(state, Event::UpdateZoomSoftness{id(1), std::nullopt});
    EXPECT_FALSE(firstZoom(state).softness);
}

TEST(TimelineZoomEdits, MovingTheFocusMakesAnAutomaticZoomManual) {
    auto state = stateWithRegions();
    applying(state, Event::UpdateZoomFocus{id(1), std::nullopt, std::nullopt});
    EXPECT_EQ(firstZoom(state).mode, TimelineZoomMode::manual);
    EXPECT_FALSE(firstZoom(state).sourceClickTimestamp);
    EXPECT_EQ(firstZoom(state).focusX, 0.5);
}

TEST(TimelineZoomEdits, OverridesAndTextAreStoredAsGiven) {
    auto state = stateWithRegions();
    applying(state, Event::UpdateZoomEasing{id(1), TimelineZoomEasing::easeOut});
    applying(state, Event::UpdateZoomFollowsCursor{id(1), false});
    applying(state, Event::UpdateAnnotationText{id(3), "  spaced  "});
    EXPECT_EQ(firstZoom(state).easing, TimelineZoomEasing::easeOut);
    EXPECT_EQ(firstZoom(state).followsCursor, false);
    EXPECT_EQ(state.snapshot.annotationRegions[0].text, "  spaced  ");
    applying(state, Event::UpdateZoomEasing{id(1), std::nullopt});
    applying(state, Event::UpdateZoomFollowsCursor{id(1), std::nullopt});
    applying(state, Event::UpdateAnnotationText{id(3), ""});
    EXPECT_FALSE(firstZoom(state).easing || firstZoom(state).followsCursor);
    EXPECT_EQ(state.snapshot.annotationRegions[0].text, "");
    EXPECT_EQ(state.statusMessage, "before");
}

TEST(TimelineZoomEdits, PresetEditAlwaysNamesTheStyle) {
    auto state = stateWithRegions();
    applying(state, Event::UpdateZoomAnimationPreset{id(1), TimelineZoomAnimationPreset::cinematic});
    EXPECT_EQ(firstZoom(state).animationPreset, TimelineZoomAnimationPreset::cinematic);
    EXPECT_EQ(state.statusMessage, "Set zoom style to Cinematic.");

    auto before = stateWithRegions();
    auto unknown = before;
    applying(unknown, Event::UpdateZoomAnimationPreset{id(77), TimelineZoomAnimationPreset::guided});
    EXPECT_EQ(unknown.snapshot, before.snapshot);
    EXPECT_EQ(unknown.statusMessage, "Set zoom style to Guided.");
}

TEST(TimelineZoomEdits, UnknownIdsChangeNothing) {
    std::vector<Event> events{Event::DeepenZoom{id(77)},
                              Event::UpdateZoomDepth{id(77), 3},
                              Event::UpdateZoomFocus{id(77), 0.1, 0.1},
                              Event::UpdateZoomSoftness{id(77), 0.5},
                              Event::UpdateZoomEasing{id(77), TimelineZoomEasing::easeOut},
                              Event::UpdateZoomFollowsCursor{id(77), true},
                              Event::UpdateZoomSpan{id(77), 1, 2, 10},
                              Event::UpdateSpan{TimelineRegionKind::annotation, id(1), {3, 4}, 10},
                              Event::UpdateAnnotationText{id(1), "zoom ids name no annotation"}};
    for (const auto& event : events) {
        auto state = stateWithRegions();
        auto effects = applying(state, event);
        EXPECT_TRUE(effects.empty());
        EXPECT_EQ(state, stateWithRegions()) << "event " << event.value.index();
    }
}

TEST(TimelineZoomEdits, AnEditThatChangesNothingKeepsTheListShared) {
    auto before = stateWithRegions();
    auto state = before;
    applying(state, Event::UpdateZoomDepth{id(1), before.snapshot.zoomRegions[0].depth});
    EXPECT_TRUE(state.snapshot.zoomRegions.sharesStorageWith(before.snapshot.zoomRegions));
    applying(state, Event::UpdateZoomDepth{id(1), 3});
    EXPECT_FALSE(state.snapshot.zoomRegions.sharesStorageWith(before.snapshot.zoomRegions));
    EXPECT_TRUE(state.snapshot.annotationRegions.sharesStorageWith(before.snapshot.annotationRegions));
}

TEST(TimelineZoomEdits, SpansAreNormalizedIntoTheRecording) {
    struct Case {
        std::string what;
        Event event;
        TimelineSpan zoom;       // the first zoom's span afterwards
        TimelineSpan annotation; // the annotation's span afterwards
    };
    const TimelineSpan zoomBefore{2, 4}, noteBefore{1, 2};
    std::vector<Case> cases{
        {"zoom span near the end", Event::UpdateZoomSpan{id(1), 9.9, 9.95, 10}, {9.7, 10}, noteBefore},
        {"zoom span too short", Event::UpdateZoomSpan{id(1), 2, 2.1, 10}, {2, 2.3}, noteBefore},
        {"zoom span overlapping another zoom", Event::UpdateZoomSpan{id(1), 4.5, 7, 10}, {4.5, 7}, noteBefore},
        {"zoom span, unusable duration", Event::UpdateZoomSpan{id(1), 2, 3, 0}, {0, 0}, noteBefore},
        {"zoom span with a NaN bound", Event::UpdateZoomSpan{id(1), notANumber, 3, 10}, zoomBefore, noteBefore},
        {"zoom span with infinite bounds", Event::UpdateZoomSpan{id(1), -infinity, infinity, 10}, {0, 10}, noteBefore},
        {"annotation before the start",
         Event::UpdateSpan{TimelineRegionKind::annotation, id(3), {-1, 0.05}, 10},
         zoomBefore,
         {0, 0.1}},
        {"annotation on a short recording",
         Event::UpdateSpan{TimelineRegionKind::annotation, id(3), {-1, 0.05}, 0.05},
         zoomBefore,
         {0, 0.05}},
        {"annotation, duration not finite",
         Event::UpdateSpan{TimelineRegionKind::annotation, id(3), {1, 2}, infinity},
         zoomBefore,
         {0, 0}},
        {"zoom through updateSpan",
         Event::UpdateSpan{TimelineRegionKind::zoom, id(1), {3, 3.05}, 10},
         {3, 3.1},
         noteBefore},
        {"trim kind", Event::UpdateSpan{TimelineRegionKind::trim, id(1), {5, 6}, 10}, zoomBefore, noteBefore},
    };
    for (const auto& c : cases) {
        auto state = stateWithRegions();
        applying(state, c.event);
        EXPECT_NEAR(firstZoom(state).span.start, c.zoom.start, 1e-12) << c.what;
        EXPECT_NEAR(firstZoom(state).span.end, c.zoom.end, 1e-12) << c.what;
        EXPECT_NEAR(state.snapshot.annotationRegions[0].span.start, c.annotation.start, 1e-12) << c.what;
        EXPECT_NEAR(state.snapshot.annotationRegions[0].span.end, c.annotation.end, 1e-12) << c.what;
        EXPECT_EQ(state.snapshot.zoomRegions[1].span, (TimelineSpan{8, 9})) << c.what;
    }
}

} // namespace
