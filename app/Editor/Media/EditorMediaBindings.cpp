#include "app/Editor/Media/EditorMediaBindings.h"

#include "PallimorCloud/Service/PallimorConfig.h"
#include "app/Common/Detached.h"
#include "app/Editor/Common/ModelCallbacks.h"
#include "app/Editor/Media/EditorMediaActions.h"
#include "app/Editor/Model/EditorViewModel.h"
#include "app/Editor/Model/ReadyEdit.h"

#include <QPointer>
#include <QWidget>

namespace App {

using ModelCallbacks::whileModelLives;

void EditorMediaBindings::bindAdditions(EditorTimelineActions& actions, EditorViewModel& model, QWidget* over) {
    using Row = EditorTimelineActions::DropRow;
    actions.dropFile = ModelCallbacks::readyImport(
        model, [](EditorViewModel& self, const std::filesystem::path& file, Row row, double time) {
            switch (row) {
            case Row::video:
                return runDetached(EditorMediaActions::addDroppedVideo(self, file, time));
            case Row::voice:
                return runDetached(EditorMediaActions::addAudio(self, file, time));
            case Row::music:
                return runDetached(EditorMediaActions::addMusic(self, file));
            }
        });
    actions.refuseDrop = whileModelLives(
        model, [](EditorViewModel& self, const std::string& message) { self.notices().setAddClipError(message); });

    const QPointer<QWidget> owner(over);
    actions.addClipFromComputer = ModelCallbacks::readyImport(
        model, [owner](EditorViewModel& self) { runDetached(EditorMediaActions::addClipFromComputer(self, owner)); });
    actions.openLibraryPicker =
        whileModelLives(model, [](EditorViewModel& self) { self.notices().setShowsLibraryPicker(true); });
    actions.openMusicLibrary =
        whileModelLives(model, [](EditorViewModel& self) { self.notices().setShowsMusicLibrary(true); });
    actions.addAudioFromComputer = ModelCallbacks::readyImport(model, [owner](EditorViewModel& self) {
        runDetached(EditorMediaActions::addAudioFromComputer(self, std::nullopt, owner));
    });
    actions.addMusicFromComputer = ModelCallbacks::readyImport(
        model, [owner](EditorViewModel& self) { runDetached(EditorMediaActions::addMusicFromComputer(self, owner)); });
    // Without a voiceover panel (the still render, a window that has none) the menu greys its item.
    if (model.openVoiceover)
        actions.recordVoiceover = whileModelLives(model, [](EditorViewModel& self) {
            if (self.openVoiceover) self.openVoiceover();
        });
}

LibraryPickerActions EditorMediaBindings::libraryPicker(EditorViewModel& model) {
    LibraryPickerActions actions;
    actions.choose =
        ModelCallbacks::readyImport(model, [](EditorViewModel& self, const LibraryPickerRecording& recording) {
            runDetached(EditorMediaActions::addClipFromLibrary(self, recording));
        });
    actions.cancel = closeLibraryPicker(model);
    return actions;
}

QCoro::Task<std::vector<LibraryPickerRecording>> EditorMediaBindings::libraryRecordings(EditorViewModel& model) {
    std::optional<std::filesystem::path> own =
        model.coordinator() ? model.coordinator()->clips().screenVideoURL() : std::nullopt;
    return LibraryPickerRecording::load(PallimorCloud::PallimorConfig::projectsDirectory(), std::move(own));
}

std::function<void()> EditorMediaBindings::closeLibraryPicker(EditorViewModel& model) {
    return whileModelLives(model, [](EditorViewModel& self) { self.notices().setShowsLibraryPicker(false); });
}

std::function<void()> EditorMediaBindings::closeMusicLibrary(EditorViewModel& model) {
    return whileModelLives(model, [](EditorViewModel& self) { self.notices().setShowsMusicLibrary(false); });
}

std::function<void()> EditorMediaBindings::dismissAddClipError(EditorViewModel& model) {
    return whileModelLives(model, [](EditorViewModel& self) { self.notices().setAddClipError(std::nullopt); });
}

} // namespace App
