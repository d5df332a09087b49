#include "Editor/EditorOpening.h"

#include "Platform/Async.h"
#include "Platform/TextFormat.h"
#include "tests/Editor/CoordinatorTestMedia.h"

#include <gtest/gtest.h>

namespace {

using Editor::EditorLoadPhase;
using Editor::EditorOpening;
using Editor::TimelineEditEvent;

class EditorOpeningTest : public ::testing::Test {
protected:
    void SetUp() override {
        store.create({CoordinatorTestMedia::recording().string(), std::nullopt, std::nullopt, std::nullopt, "a.b"},
                     projectId, "a.b", "2025-01-31T09:05:00Z", "2025-01-31T09:05:00Z", std::nullopt);
    }
    std::optional<EditorOpening> open(EditorLoadPhase phase, std::optional<std::string> id = std::nullopt,
                                      std::function<void(Editor::EditorCoordinator&)> edit = {}) {
        return Platform::blockOn(
            Editor::openEditor({CoordinatorTestMedia::recording(), std::move(id)}, phase, store, std::move(edit)));
    }
    // A save replaces the document with a new file.
    std::filesystem::file_time_type documentWritten() const {
        return std::filesystem::last_write_time(projects / (projectId + ".json"));
    }

    TestSupport::TempDir projects;
    Editor::ProjectStore store{projects.path()};
    std::string projectId = Platform::newUuidString();
};

TEST_F(EditorOpeningTest, aFailedPhaseOrAnUnreadableRecordingOpensNothing) {
    EXPECT_FALSE(open(EditorLoadPhase::failed));
    EXPECT_FALSE(Platform::blockOn(Editor::openEditor({CoordinatorTestMedia::folder() / "sound.m4a", std::nullopt},
                                                      EditorLoadPhase::ready, std::nullopt)));
}

TEST_F(EditorOpeningTest, automaticZoomsAreGeneratedUnlessAnalyzing) {
    auto analyzing = open(EditorLoadPhase::analyzing);
    ASSERT_TRUE(analyzing);
    EXPECT_FALSE(analyzing->coordinator->autoZoomTelemetryProblem());
    EXPECT_FALSE(analyzing->autosave);

    // The recording's pointer track is an empty file: the generation ran and found it unreadable.
    auto ready = open(EditorLoadPhase::ready);
    ASSERT_TRUE(ready);
    EXPECT_EQ(ready->coordinator->autoZoomTelemetryProblem(), Editor::AutoZoomTelemetryProblem::unreadable);
    EXPECT_FALSE(ready->coordinator->driver().canUndo());
}

TEST_F(EditorOpeningTest, theSavedEditIsRestoredAndOpeningSavesNothing) {
    {
        auto first = open(EditorLoadPhase::ready, projectId, [](Editor::EditorCoordinator& coordinator) {
            coordinator.driver().send(TimelineEditEvent::SplitClip{1.0, coordinator.recording()->duration});
        });
        ASSERT_TRUE(first && first->autosave);
        ASSERT_TRUE(Platform::blockOn(first->autosave->flush()));
    }
    auto saved = documentWritten();

    std::optional<std::size_t> clipsSeenByEdit;
    auto reopened = open(EditorLoadPhase::ready, projectId, [&](Editor::EditorCoordinator& coordinator) {
        clipsSeenByEdit = coordinator.clipSourceRanges().size();
    });
    ASSERT_TRUE(reopened && reopened->autosave);
    EXPECT_EQ(clipsSeenByEdit, 2u);
    EXPECT_FALSE(reopened->coordinator->driver().canUndo());
    EXPECT_TRUE(Platform::blockOn(reopened->autosave->flush()));
    EXPECT_EQ(reopened->autosave->status(), Editor::EditorAutosave::Status::idle());
    EXPECT_EQ(documentWritten(), saved);
}

} // namespace
