#pragma once

// The editor view model over a private copy of the shared editor fixture, for the view model's tests.

#include "app/Editor/Model/EditorViewModel.h"

#include "Editor/Captions/TranscriptCache.h"
#include "Platform/foundation/TextFormat.h"
#include "tests/support/BlockOn.h"
#include "tests/support/EditorFixtureFolder.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/TempDir.h"

#include <QCoroTask>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace EditorViewModelTest {

struct OpenedFixture {
    TestSupport::TempDir folder;
    std::unique_ptr<App::EditorViewModel> model;

    // `edit` is made as the editor opens, before it loads anything.
    explicit OpenedFixture(std::function<void(Editor::EditorCoordinator&)> edit = {}) {
        auto files = TestSupport::copyEditorFixture(folder.path());
        App::EditorViewModel::Opening opening;
        opening.screenVideo = files.screenVideo;
        opening.sourceName = "recording-e1-fixture";
        model = TestSupport::blockOn(App::EditorViewModel::make(opening, App::EditorViewModel::LoadPhase::ready,
                                                                std::nullopt, 0, false, std::nullopt, false,
                                                                std::move(edit)));
        if (!model || !model->coordinator()) throw std::runtime_error("the fixture did not open");
    }
    App::EditorViewModel& operator*() { return *model; }
    App::EditorViewModel* operator->() { return model.get(); }
};

// Makes the model's project one of a store in `projects`, saved by an autosave the model owns that waits `debounce`
// after an edit; returns the project's id.
inline std::string saveInStore(App::EditorViewModel& model, const std::filesystem::path& projects,
                               std::chrono::milliseconds debounce = std::chrono::milliseconds(800)) {
    Editor::ProjectStore store(projects);
    const std::string id = Platform::newUuidString();
    const auto screen = model.coordinatorOutsideWindow()->timeline().recording()->screenVideo;
    store.create({screen.string(), std::nullopt, std::nullopt, std::nullopt, "take"}, id, "take",
                 "2025-01-31T09:05:00Z", "2025-01-31T09:05:00Z", std::nullopt);
    model.adoptAutosave(
        std::make_unique<Editor::EditorAutosave>(store, id, model.coordinatorOutsideWindow(), debounce));
    return id;
}

// Makes the model's project one of a store in `projects` (`saveInStore`), with captions on and the transcripts of what
// it plays so far in their cache files beside the recording: the caption queue then needs the recogniser only for what
// a test adds.
inline void saveWithCaptions(App::EditorViewModel& model, const std::filesystem::path& projects) {
    saveInStore(model, projects);
    for (const auto& target : TestSupport::blockOn(model.coordinatorOutsideWindow()->captions().captionTargets()))
        Editor::TranscriptCache::write(target, {target.source, target.track, "en-US", {{0.1, 0.5, "hello"}}});
    model.startRecordingSound();
    model.coordinatorOutsideWindow()->captions().setCaptionsOn(true);
    model.afterEdit();
}

// How long a test waits for the model: it decodes and rebuilds its preview, and draws sixty clips' pictures, on a
// busy machine (a loaded run took over 20 s).
inline constexpr int modelDeadlineMs = 60'000;

// An open or save panel answered at once with `file` (none: cancelled), in place of the dialog.
inline QCoro::Task<std::optional<std::filesystem::path>> answeredPanel(std::optional<std::filesystem::path> file) {
    co_return file;
}

} // namespace EditorViewModelTest
