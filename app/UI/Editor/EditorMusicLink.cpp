#include "app/UI/Editor/EditorMusicLink.h"

#include "Editor/Media/AddClipError.h"
#include "PallimorCloud/PallimorConfig.h"

namespace App {

void EditorMusicLink::togglePlay() {
    if (editor_) editor_->togglePlay();
}

std::optional<std::string> EditorMusicLink::addClipError() const {
    if (addClipError_) return addClipError_;
    return editor_ ? editor_->addClipError() : std::nullopt;
}

void EditorMusicLink::setShowsMusicLibrary(bool shows) {
    if (editor_) editor_->setShowsMusicLibrary(shows);
}

std::optional<std::string> EditorMusicLink::addingAudioName() const {
    return editor_ ? editor_->addingAudioName() : std::nullopt;
}

QCoro::Task<bool> EditorMusicLink::addMusicNow(std::filesystem::path url, std::string displayName,
                                               bool opensAudioPanel) {
    QPointer<EditorViewModel> editor = editor_;
    if (!editor || editor->phase() != EditorViewModel::LoadPhase::ready || !editor->coordinator() ||
        editor->addingAudioName() || importing_) {
        co_return false;
    }
    importing_ = true;
    addClipError_.reset();
    std::optional<std::string> failure;
    try {
        auto importing = editor->coordinator()->addMusic(url, displayName, Editor::DiskSpaceFloor::bytes);
        co_await std::move(importing);
    } catch (const std::exception& error) {
        failure = error.what();
    }
    importing_ = false;
    if (failure || !editor) {
        addClipError_ = failure;
        co_return false;
    }
    if (opensAudioPanel) editor->setActiveTab(EditorInspectorTab::sound);
    editor->afterEdit();
    auto waveforms = editor->loadAudioWaveforms();
    co_await std::move(waveforms);
    co_return true;
}

std::unique_ptr<MusicLibraryModel> makeEditorMusicLibrary(EditorViewModel& editor) {
    PallimorCloud::MusicLibraryClient client(PallimorCloud::PallimorConfig::baseURL().toString().toStdString(),
                                             PallimorCloud::PallimorConfig::supportDirectory() / "music-cache",
                                             Platform::HttpClient::shared());
    return std::make_unique<MusicLibraryModel>(std::make_shared<EditorMusicLink>(editor), std::move(client));
}

} // namespace App
