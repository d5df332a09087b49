#include "app/Editor/Model/EditorNoticesModel.h"

#include <utility>

namespace App {

EditorNoticesModel::EditorNoticesModel(MicAudioStatus micAudioStatus, QObject* parent)
    : QObject(parent), micAudioStatus_(micAudioStatus) {}

void EditorNoticesModel::setAddClipError(std::optional<std::string> message) {
    assign(addClipError_, std::move(message));
}

void EditorNoticesModel::setEditorNotice(std::optional<std::string> notice) {
    assign(editorNotice_, std::move(notice));
}

void EditorNoticesModel::setAutosaveFailure(std::optional<std::string> failure) {
    assign(autosaveFailure_, std::move(failure));
}

void EditorNoticesModel::setProjectDeleted(bool deleted) { assign(projectDeleted_, deleted); }

void EditorNoticesModel::setMicBannerDismissed(bool dismissed) { assign(micBannerDismissed_, dismissed); }

void EditorNoticesModel::setAddingClip(std::optional<std::string> name) {
    const bool changes = (name && addClipError_) || name != addingClipName_;
    if (name) addClipError_.reset();
    addingClipName_ = std::move(name);
    if (changes) emit changed();
}

void EditorNoticesModel::setAddingAudio(std::optional<std::string> name, AudioRow row) {
    const bool changes = (name && (addClipError_ || row != addingAudioRow_)) || name != addingAudioName_;
    if (name) {
        addClipError_.reset();
        addingAudioRow_ = row;
    }
    addingAudioName_ = std::move(name);
    if (changes) emit changed();
}

void EditorNoticesModel::setShowsLibraryPicker(bool shows) { assign(showsLibraryPicker_, shows); }

void EditorNoticesModel::setShowsMusicLibrary(bool shows) { assign(showsMusicLibrary_, shows); }

} // namespace App
