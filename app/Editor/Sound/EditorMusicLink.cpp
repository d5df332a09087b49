#include "app/Editor/Sound/EditorMusicLink.h"

#include "PallimorCloud/Service/PallimorConfig.h"
#include "app/Editor/Media/EditorMediaActions.h"
#include "app/Editor/Model/EditorViewModel.h"

namespace App {

EditorMusicLink::EditorMusicLink(EditorViewModel& editor) : editor_(&editor) {}

bool EditorMusicLink::isPlaying() const { return editor_ && editor_->playback().isPlaying(); }

void EditorMusicLink::togglePlay() {
    if (editor_) editor_->playback().togglePlay();
}

std::optional<std::string> EditorMusicLink::addClipError() const {
    return editor_ ? editor_->notices().addClipError() : std::nullopt;
}

void EditorMusicLink::setShowsMusicLibrary(bool shows) {
    if (editor_) editor_->notices().setShowsMusicLibrary(shows);
}

std::optional<std::string> EditorMusicLink::addingAudioName() const {
    return editor_ ? editor_->notices().addingAudioName() : std::nullopt;
}

QCoro::Task<bool> EditorMusicLink::addMusicNow(std::filesystem::path url, std::string displayName,
                                               bool opensAudioPanel) {
    if (!editor_) co_return false;
    auto adding = EditorMediaActions::addMusicNow(*editor_, std::move(url), std::move(displayName), opensAudioPanel);
    co_return co_await std::move(adding);
}

std::unique_ptr<MusicLibraryModel> makeEditorMusicLibrary(EditorViewModel& editor) {
    PallimorCloud::MusicLibraryClient client(PallimorCloud::PallimorConfig::baseURL().toString().toStdString(),
                                             PallimorCloud::PallimorConfig::supportDirectory() / "music-cache",
                                             Platform::HttpClient::shared());
    return std::make_unique<MusicLibraryModel>(std::make_shared<EditorMusicLink>(editor), std::move(client));
}

} // namespace App
