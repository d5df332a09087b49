#include "Editor/Coordinator/EditorCoordinator.h"

#include "tests/Editor/CoordinatorTestMedia.h"
#include "tests/Editor/TimelineTestSupport.h"
#include "tests/support/BlockOn.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Editor::EditorCoordinator;
using Editor::EditorLook;
using Editor::EditorZooms;
using Editor::TimelineEditEvent;
using EditorError = EditorCoordinator::EditorError;

Editor::TimelineZoomRegion zoom(double start, Editor::TimelineZoomMode mode) {
    Editor::TimelineZoomRegion region;
    region.id = QUuid::createUuid();
    region.span = {start, start + 0.2};
    region.mode = mode;
    return region;
}

using TimelineTest::clip;

class EditorCoordinatorZooms : public ::testing::Test {
protected:
    void SetUp() override { TestSupport::blockOn(coordinator.load(CoordinatorTestMedia::recording())); }
    double duration() const { return coordinator.timeline().recording()->duration; }
    void applyEdits(const Editor::TimelineEditSnapshot& edits) { coordinator.apply({edits, std::nullopt}); }

    EditorCoordinator coordinator;
};

TEST_F(EditorCoordinatorZooms, presetsAreNamedExactlyAndNeedARecording) {
    EXPECT_EQ(EditorZooms::zoomPresetNames(),
              (std::vector<std::string>{"balanced", "subtle", "snappy", "cinematic", "guided"}));
    try {
        coordinator.zooms().generateAutoZooms("Balanced");
        FAIL() << "a capitalised name was taken";
    } catch (const EditorError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "unknown zoom preset 'Balanced'; available: balanced, subtle, snappy, cinematic, guided");
    }
    EditorCoordinator empty;
    EXPECT_THROW(empty.zooms().generateAutoZooms("balanced"), EditorError);
    EXPECT_EQ(empty.timeline().driver().historyRevision(), 0);
}

TEST_F(EditorCoordinatorZooms, generatingEmptiesTheHistoryAndReportsAnUnusablePointerTrack) {
    coordinator.timeline().driver().send(TimelineEditEvent::SplitClip{1.0, duration()});
    coordinator.timeline().driver().send(TimelineEditEvent::SplitClip{0.5, duration()});
    coordinator.timeline().driver().undo();
    ASSERT_TRUE(coordinator.timeline().driver().canUndo() && coordinator.timeline().driver().canRedo());

    // The recording's pointer track is an empty file.
    EXPECT_EQ(coordinator.zooms().generateAutoZooms("snappy"), 0);
    EXPECT_EQ(coordinator.zooms().autoZoomTelemetryProblem(), Editor::AutoZoomTelemetryProblem::unreadable);
    EXPECT_FALSE(coordinator.timeline().driver().canUndo());
    EXPECT_FALSE(coordinator.timeline().driver().canRedo());
}

TEST_F(EditorCoordinatorZooms, countsShownAndSetAsideAutomaticZooms) {
    using Editor::TimelineZoomMode;
    Editor::TimelineEditSnapshot edits;
    edits.zoomRegions = std::vector{zoom(0.1, TimelineZoomMode::automatic), zoom(0.5, TimelineZoomMode::automatic),
                                    zoom(1.0, TimelineZoomMode::manual)};
    edits.hiddenAutoZooms = std::vector{zoom(0.1, TimelineZoomMode::automatic), zoom(0.4, TimelineZoomMode::automatic),
                                        zoom(0.8, TimelineZoomMode::automatic)};
    applyEdits(edits);
    EXPECT_EQ(coordinator.zooms().autoZoomCount(), 5);
    EXPECT_EQ(coordinator.zooms().zoomRegionCount(), 3);

    applyEdits({});
    ASSERT_TRUE(coordinator.zooms().autoZoomsOn());
    coordinator.zooms().setAutoZoomsOn(false);
    EXPECT_FALSE(coordinator.zooms().autoZoomsOn());
    coordinator.timeline().driver().undo();
    EXPECT_TRUE(coordinator.zooms().autoZoomsOn());
}

TEST_F(EditorCoordinatorZooms, clipSourceRangesSnapSpeedsToTheOfferedSteps) {
    Editor::TimelineEditSnapshot edits;
    edits.clipList = std::vector{clip(0, 0.5, 1.3), clip(0.5, 1.0, 1.375), clip(1.0, 2.0, 1.9)};
    applyEdits(edits);
    using Range = EditorCoordinator::ClipSourceRange;
    EXPECT_EQ(coordinator.timeline().clipSourceRanges(),
              (std::vector<Range>{{0, 0.5, 1.25}, {0.5, 1.0, 1.25}, {1.0, 2.0, 2.0}}));
}

TEST_F(EditorCoordinatorZooms, editedDurationHasNoFallback) {
    EXPECT_EQ(EditorCoordinator().timeline().editedDuration(), 0);
    EXPECT_DOUBLE_EQ(coordinator.timeline().editedDuration(), duration());
}

TEST_F(EditorCoordinatorZooms, removingASectionMapsRecordingTimesThroughTheSpeed) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double from;
        double to;
    };
    for (auto [from, to] : {Case{0, 1}, Case{1, 1}, Case{1.5, 1}, Case{1, duration()}, Case{nan, 1}, Case{0.5, nan}}) {
        try {
            coordinator.timeline().removeSection(from, to);
            ADD_FAILURE() << from << "…" << to << " was taken";
        } catch (const EditorError& error) {
            EXPECT_EQ(error.kind(), EditorError::Kind::splitRangeInvalid);
        }
    }
    EXPECT_FALSE(coordinator.timeline().driver().canUndo());

    Editor::TimelineEditSnapshot edits;
    edits.clipList = std::vector{clip(0, duration(), 2)};
    applyEdits(edits);
    coordinator.timeline().removeSection(0.5, 1.0); // output 0.25 … 0.5
    EXPECT_NEAR(coordinator.timeline().editedDuration(), duration() / 2 - 0.25, 1e-9);
    // 0.75 of the recording is cut away now.
    EXPECT_THROW(coordinator.timeline().removeSection(0.2, 0.75), EditorError);
    EXPECT_THROW(EditorCoordinator().timeline().removeSection(0.5, 1.0), EditorError);
}

TEST(EditorCoordinatorBackgrounds, namesSwatchesAndChoices) {
    auto names = EditorLook::backgroundNames();
    ASSERT_EQ(names.size(), 29u);
    EXPECT_EQ(names.front(), "studio-blue");
    EXPECT_EQ(names.back(), "none");
    EXPECT_FALSE(EditorLook::backgroundSwatch("none"));
    EXPECT_FALSE(EditorLook::backgroundSwatch("Studio-Blue"));

    auto blue = *EditorLook::backgroundSwatch("studio-blue");
    EXPECT_NEAR(blue.start.x, 0.1464, 1e-4);
    EXPECT_NEAR(blue.start.y, 0.8536, 1e-4);
    EXPECT_NEAR(blue.end.x, 0.8536, 1e-4);
    EXPECT_NEAR(blue.end.y, 0.1464, 1e-4);
    EXPECT_FALSE(blue.isRadial);
    EXPECT_EQ(blue.radius, 0);
    using Stops = std::vector<std::array<double, 5>>;
    EXPECT_EQ(blue.stops, (Stops{{0.11, 0.17, 0.25, 1, 0}, {0.03, 0.04, 0.06, 1, 1}}));

    auto burst = *EditorLook::backgroundSwatch("magenta-burst");
    EXPECT_TRUE(burst.isRadial);
    EXPECT_NEAR(burst.start.x, 0.032, 1e-9);
    EXPECT_NEAR(burst.start.y, 0.504, 1e-9);
    EXPECT_EQ(burst.start, burst.end);
    EXPECT_NEAR(burst.radius, 1.0913, 1e-4);
}

TEST_F(EditorCoordinatorZooms, aBackgroundIsAssignedWithoutAnnouncingOrUndo) {
    int announced = 0;
    QObject::connect(&coordinator, &EditorCoordinator::objectWillChange, &coordinator, [&] { ++announced; });
    auto background = [&] { return coordinator.exportEditorState().video->background; };

    coordinator.look().applyBackground("deep-teal");
    auto teal = background();
    ASSERT_TRUE(std::holds_alternative<Editor::GradientPreset>(teal.value));
    EXPECT_EQ(std::get<Editor::GradientPreset>(teal.value).id, "deep-teal");
    try {
        coordinator.look().applyBackground("teal");
        FAIL() << "an unknown name was taken";
    } catch (const EditorError& error) {
        std::string text = error.what();
        EXPECT_EQ(text.rfind("unknown background 'teal'; available: studio-blue, studio-purple, ", 0), 0u) << text;
        EXPECT_TRUE(text.ends_with(", electric-blue, none")) << text;
    }
    EXPECT_EQ(background(), teal);
    coordinator.look().applyBackground("none");
    EXPECT_EQ(background(), Editor::BackgroundStyle::transparent());
    EXPECT_EQ(announced, 0);
    EXPECT_FALSE(coordinator.timeline().driver().canUndo());
}

} // namespace
