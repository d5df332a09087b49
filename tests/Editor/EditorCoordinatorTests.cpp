#include "Editor/Coordinator/EditorCoordinator.h"

#include "tests/Editor/CoordinatorTestMedia.h"
#include "tests/support/BlockOn.h"

#include <gtest/gtest.h>

namespace {

using Editor::EditorCoordinator;
using Editor::EditorTimeline;

// Counts the coordinator's announcements.
struct Announcements {
    explicit Announcements(EditorCoordinator& coordinator) {
        QObject::connect(&coordinator, &EditorCoordinator::objectWillChange, &coordinator, [this] { ++count; });
    }
    int count = 0;
};
using Editor::TimelineEditEvent;
using EditorError = EditorCoordinator::EditorError;

class EditorCoordinatorLoad : public ::testing::Test {
protected:
    const TestSupport::TempDir& folder = CoordinatorTestMedia::folder();
};

TEST_F(EditorCoordinatorLoad, findsTheSiblingsOfItsOwnBaseName) {
    EditorCoordinator coordinator;
    Announcements announced(coordinator);
    auto recording = TestSupport::blockOn(coordinator.load(folder / "a.b.mp4", 120));

    EXPECT_EQ(recording.screenVideo, folder / "a.b.mp4");
    EXPECT_EQ(recording.facecam, folder / "a.b.facecam.mov");
    EXPECT_EQ(recording.cursorTelemetry, folder / "a.b.cursor.json");
    EXPECT_EQ(recording.facecamOffsetMs, 120);
    EXPECT_NEAR(recording.duration, 2.0, 0.05);
    EXPECT_DOUBLE_EQ(recording.frameRate, 30);
    EXPECT_EQ(coordinator.timeline().recording(), recording);
    EXPECT_EQ(coordinator.timeline().driver().state().statusMessage, "Timeline edits reset.");
    EXPECT_EQ(announced.count, 0);
    EXPECT_DOUBLE_EQ(coordinator.timeline().outputDuration(), recording.duration);
    EXPECT_DOUBLE_EQ(coordinator.timeline().sourceLimit(std::nullopt), recording.duration);
    EXPECT_DOUBLE_EQ(coordinator.timeline().sourceLimit(std::string("abcd1234")), 0);
}

TEST_F(EditorCoordinatorLoad, aFacecamSiblingWithoutVideoIsNoFacecam) {
    EditorCoordinator coordinator;
    // sound.m4a has no video: refused, and nothing of the coordinator changes.
    try {
        TestSupport::blockOn(coordinator.load(folder / "sound.m4a"));
        FAIL() << "loaded a file without video";
    } catch (const EditorError& error) {
        EXPECT_EQ(error.kind(), EditorError::Kind::noVideoTrack);
        EXPECT_EQ(std::string(error.what()), "no video track in " + (folder / "sound.m4a").string());
    }
    EXPECT_FALSE(coordinator.timeline().recording());
    EXPECT_THROW(TestSupport::blockOn(coordinator.load(folder / "missing.mp4")), Platform::Error);
    EXPECT_FALSE(coordinator.timeline().recording());

    EXPECT_EQ(TestSupport::blockOn(EditorTimeline::fileWithVideo(folder / "sound.facecam.mov")), std::nullopt);
    EXPECT_EQ(TestSupport::blockOn(EditorTimeline::fileWithVideo(folder / "sound.m4a")), std::nullopt);
    EXPECT_EQ(TestSupport::blockOn(EditorTimeline::fileWithVideo(folder / "nothing.mov")), std::nullopt);
    EXPECT_EQ(TestSupport::blockOn(EditorTimeline::fileWithVideo(folder / "a.facecam.mov")), folder / "a.facecam.mov");
}

TEST_F(EditorCoordinatorLoad, loadingAnotherRecordingLeavesNothingToUndo) {
    EditorCoordinator coordinator;
    TestSupport::blockOn(coordinator.load(folder / "a.b.mp4"));
    coordinator.timeline().driver().send(
        TimelineEditEvent::SplitClip{1.0, coordinator.timeline().recording()->duration});
    ASSERT_TRUE(coordinator.timeline().driver().canUndo());

    TestSupport::blockOn(coordinator.load(folder / "a.b.mp4"));
    EXPECT_FALSE(coordinator.timeline().driver().canUndo());
    EXPECT_FALSE(coordinator.timeline().driver().canRedo());
    EXPECT_EQ(coordinator.timeline().driver().state().snapshot, Editor::TimelineEditSnapshot::empty());
}

TEST_F(EditorCoordinatorLoad, deletingAnOutputSpanIsOneAnnouncedUndoableEdit) {
    EditorCoordinator coordinator;
    Announcements announced(coordinator);
    coordinator.timeline().deleteOutputSpan(0.5, 1.0);
    EXPECT_EQ(announced.count, 0);
    EXPECT_EQ(coordinator.timeline().driver().historyRevision(), 0);
    EXPECT_DOUBLE_EQ(coordinator.timeline().outputDuration(), 0);

    TestSupport::blockOn(coordinator.load(folder / "a.b.mp4"));
    double duration = coordinator.timeline().recording()->duration;
    coordinator.timeline().deleteOutputSpan(0.5, 1.0);
    EXPECT_EQ(announced.count, 1);
    EXPECT_NEAR(coordinator.timeline().outputDuration(), duration - 0.5, 1e-9);
    coordinator.timeline().driver().undo();
    EXPECT_NEAR(coordinator.timeline().outputDuration(), duration, 1e-9);
}

TEST(EditorCoordinatorError, textsAreExact) {
    struct Case {
        EditorError error;
        std::string text;
    };
    const Case cases[] = {
        {EditorError::splitRangeInvalid(1, 2.5, 10), "split range 1.0\u20132.5s is invalid for a 10.0s recording"},
        {EditorError::nothingLoaded(), "no recording loaded"},
        {EditorError::unknownZoomPreset("Balanced", {"balanced", "subtle"}),
         "unknown zoom preset 'Balanced'; available: balanced, subtle"},
        {EditorError::unknownBackground("x", {"studio-blue", "none"}),
         "unknown background 'x'; available: studio-blue, none"},
    };
    for (const auto& item : cases) EXPECT_EQ(std::string(item.error.what()), item.text);
}

} // namespace
