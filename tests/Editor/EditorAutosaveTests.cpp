#include "Editor/Session/EditorAutosave.h"

#include "Platform/foundation/Json.h"
#include "Platform/foundation/TextFormat.h"
#include "tests/Editor/CoordinatorTestMedia.h"
#include "tests/support/BlockOn.h"
#include "tests/support/PumpUntil.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Editor::EditorAutosave;
using Editor::TimelineEditEvent;
using Status = EditorAutosave::Status;

// Generous: the machine may be busy.
constexpr int autosaveDeadlineMs = 20'000;

class EditorAutosaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestSupport::blockOn(coordinator.load(CoordinatorTestMedia::recording()));
        store.create({CoordinatorTestMedia::recording().string(), std::nullopt, std::nullopt, std::nullopt, "a.b"},
                     projectId, "a.b", "2025-01-31T09:05:00Z", "2025-01-31T09:05:00Z", std::nullopt);
        QObject::connect(&autosave, &EditorAutosave::statusChanged, &autosave,
                         [this](const Status& status) { statuses.push_back(status); });
    }

    // What the store hands to an editor that opens the project.
    std::optional<Editor::ProjectEditorState> storedState() const { return store.editorState(projectId); }
    // Compared in stored form: a snapshot read back does not remember the duration its clips were kept for.
    void expectStoredAsNow() const {
        auto stored = storedState();
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->toJson(), coordinator.exportEditorState().toJson());
    }
    void split(double outputTime) {
        coordinator.timeline().driver().send(
            TimelineEditEvent::SplitClip{outputTime, coordinator.timeline().recording()->duration});
    }

    TestSupport::TempDir projects;
    Editor::ProjectStore store{projects.path()};
    std::string projectId = Platform::newUuidString();
    Editor::EditorCoordinator coordinator;
    EditorAutosave autosave{store, projectId, &coordinator, 800ms};
    std::vector<Status> statuses;
};

TEST_F(EditorAutosaveTest, anOpenedProjectSavesNothingUntilItsFirstEdit) {
    autosave.markOpened();
    EXPECT_TRUE(TestSupport::blockOn(autosave.flush()));
    EXPECT_EQ(autosave.status(), Status::idle());
    EXPECT_FALSE(storedState());
}

TEST_F(EditorAutosaveTest, aSeriesOfEditsIsSavedOnceAfterTheyPause) {
    autosave.markOpened();
    split(0.5);
    autosave.scheduleSave();
    split(1.0);
    autosave.scheduleSave();
    EXPECT_EQ(autosave.status(), Status::idle()) << "saved before the debounce";

    ASSERT_TRUE(TestSupport::pumpUntil([&] { return autosave.status() == Status::saved(); }, autosaveDeadlineMs));
    EXPECT_EQ(statuses, (std::vector{Status::saving(), Status::saved()}));
    expectStoredAsNow();
}

TEST_F(EditorAutosaveTest, flushDuringARunningSaveWaitsForItAndSavesTheNewestState) {
    std::optional<QCoro::Task<bool>> flushed;
    QObject::connect(&autosave, &EditorAutosave::statusChanged, &autosave, [&](const Status& status) {
        if (status != Status::saving() || flushed) return;
        split(1.5); // an edit while the first save is being written
        flushed.emplace(autosave.flush());
    });
    split(0.5);
    autosave.scheduleSave();
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return flushed.has_value(); }, autosaveDeadlineMs));

    EXPECT_TRUE(TestSupport::blockOn(std::move(*flushed)));
    EXPECT_EQ(autosave.status(), Status::saved());
    expectStoredAsNow();
    EXPECT_EQ(statuses, (std::vector{Status::saving(), Status::saved(), Status::saving(), Status::saved()}));
}

// A project without a document was deleted: the save that finds it so fails, and so does the flush.
TEST_F(EditorAutosaveTest, aMissingDocumentFailsTheSaveAndTheFlushAsADeletedProject) {
    EditorAutosave elsewhere(store, Platform::newUuidString(), &coordinator, 800ms);
    split(0.5);
    EXPECT_FALSE(TestSupport::blockOn(elsewhere.flush()));
    EXPECT_EQ(elsewhere.status(), Status::projectDeleted());
}

// The document goes while the project is open, and comes back: a check finds it gone, after which edits try no save;
// a check that finds it back saves the state of then into it.
TEST_F(EditorAutosaveTest, aDeletedProjectTriesNoSaveUntilACheckFindsItBack) {
    autosave.markOpened();
    const auto document = projects.path() / (projectId + ".json");
    ASSERT_TRUE(std::filesystem::remove(document));
    TestSupport::blockOn(autosave.checkProject());
    EXPECT_EQ(autosave.status(), Status::projectDeleted());
    split(0.5);
    autosave.scheduleSave();
    EXPECT_FALSE(TestSupport::blockOn(autosave.flush()));
    EXPECT_EQ(statuses, std::vector{Status::projectDeleted()}) << "no save was tried";
    EXPECT_FALSE(std::filesystem::exists(document));

    store.create({CoordinatorTestMedia::recording().string(), std::nullopt, std::nullopt, std::nullopt, "a.b"},
                 projectId, "a.b", "2025-01-31T09:05:00Z", "2025-01-31T09:05:00Z", std::nullopt);
    TestSupport::blockOn(autosave.checkProject());
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return autosave.status() == Status::saved(); }, autosaveDeadlineMs));
    expectStoredAsNow();
}

TEST_F(EditorAutosaveTest, withTheCoordinatorGoneThereIsNothingToSave) {
    auto* gone = new Editor::EditorCoordinator;
    EditorAutosave orphan(store, projectId, gone, 800ms);
    delete gone;
    orphan.scheduleSave();
    EXPECT_TRUE(TestSupport::blockOn(orphan.flush()));
    EXPECT_EQ(orphan.status(), Status::idle());
    EXPECT_FALSE(storedState());
}

} // namespace
