#pragma once

// The music library's view of an editor window's model, held weakly.
//
// The song is imported by the editor's own music import, so the window shows its name while it copies and its
// failure in the editor's error text, which the library shows too.

#include "app/Editor/Sound/MusicLibraryEditor.h"
#include "app/Editor/Sound/MusicLibraryModel.h"

#include <QPointer>

namespace App {

class EditorViewModel;

class EditorMusicLink : public MusicLibraryEditor {
public:
    explicit EditorMusicLink(EditorViewModel& editor);

    bool exists() const override { return !editor_.isNull(); }
    bool isPlaying() const override;
    void togglePlay() override;
    QCoro::Task<bool> addMusicNow(std::filesystem::path url, std::string displayName, bool opensAudioPanel) override;
    std::optional<std::string> addClipError() const override;
    void setShowsMusicLibrary(bool shows) override;
    std::optional<std::string> addingAudioName() const override;

private:
    QPointer<EditorViewModel> editor_;
};

// The window's music library: a model over the cloud's base address and the folder "music-cache" of the support
// folder (shared by every window and server scope), linked to `editor`. Made once per window, when first asked.
std::unique_ptr<MusicLibraryModel> makeEditorMusicLibrary(EditorViewModel& editor);

} // namespace App
