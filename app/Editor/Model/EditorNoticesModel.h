#pragma once

// What one editor window shows beside the edit while it lasts: its notices, the imports under way and the two
// pickers that start imports.
//
// - Notices: the "That couldn't be added" alert (a refused drop, a failed import or music fit), the "Voiceover" alert
//   of takes recovered as the project opened, the autosave's last failure (the header's warning), the project's
//   deletion while the window is open (the header says so in place of its saved label) and the silent-microphone
//   banner until it is dismissed.
// - Imports: the clip import and the audio import (voice or music) under way, each known by its name, which the
//   timeline shows in its placeholder; an audio import also by the row it goes to, which shows while it copies.
//   Starting an import clears the last import's error. Once the window closes the imports are cancelled: one that
//   finishes afterwards takes itself back (see EditorMediaActions).
// - Pickers: the recording picker and the music library sheets, open while their flags are set.
//
// It announces its own changes on `changed`, only when a value changed: the root view presents the alerts and sheets
// from it, the header draws the autosave's failure, the canvas column the banner and the timeline the imports'
// placeholders (and the voice or music row an import opens); nothing else listens.
//
// Main thread only.

// Qt's headers come first: moc stumbles over the standard library's <compare> unless Qt's set it up before.
#include <QObject>

#include "app/Editor/Model/EditorValueTypes.h"

#include <optional>
#include <string>

namespace App {

class EditorNoticesModel : public QObject {
    Q_OBJECT

public:
    using AudioRow = EditorAudioRow;

    // `micAudioStatus`: whether the recording's microphone heard anything; a silent one shows the banner.
    explicit EditorNoticesModel(MicAudioStatus micAudioStatus, QObject* parent = nullptr);

    // --- Notices
    // The "That couldn't be added" alert's text; none while the alert is dismissed.
    const std::optional<std::string>& addClipError() const { return addClipError_; }
    void setAddClipError(std::optional<std::string> message);
    // The "Voiceover" alert's text; none once dismissed.
    const std::optional<std::string>& editorNotice() const { return editorNotice_; }
    void setEditorNotice(std::optional<std::string> notice);
    // The autosave's last failure; none once a save succeeded.
    const std::optional<std::string>& autosaveFailure() const { return autosaveFailure_; }
    void setAutosaveFailure(std::optional<std::string> failure);
    // The project's document is gone: nothing done here is saved any longer.
    bool projectDeleted() const { return projectDeleted_; }
    void setProjectDeleted(bool deleted);
    // A silent microphone, and the banner not dismissed.
    bool showsMicBanner() const { return micAudioStatus_ == MicAudioStatus::silent && !micBannerDismissed_; }
    bool micBannerDismissed() const { return micBannerDismissed_; }
    void setMicBannerDismissed(bool dismissed);

    // --- Imports
    const std::optional<std::string>& addingClipName() const { return addingClipName_; }
    void setAddingClip(std::optional<std::string> name);
    const std::optional<std::string>& addingAudioName() const { return addingAudioName_; }
    AudioRow addingAudioRow() const { return addingAudioRow_; }
    void setAddingAudio(std::optional<std::string> name, AudioRow row = AudioRow::voice);
    // The window is closing: a clip, audio or music import still running adds nothing and removes what it copied.
    void cancelImports() { importsCancelled_ = true; }
    bool importsCancelled() const { return importsCancelled_; }

    // --- Pickers: opened by the timeline's menus, closed by the sheet however it closes.
    bool showsLibraryPicker() const { return showsLibraryPicker_; }
    void setShowsLibraryPicker(bool shows);
    bool showsMusicLibrary() const { return showsMusicLibrary_; }
    void setShowsMusicLibrary(bool shows);

signals:
    void changed();

private:
    template <typename Value>
    void assign(Value& field, Value value) {
        if (field == value) return;
        field = std::move(value);
        emit changed();
    }

    MicAudioStatus micAudioStatus_;
    std::optional<std::string> addClipError_;
    std::optional<std::string> editorNotice_;
    std::optional<std::string> autosaveFailure_;
    bool projectDeleted_ = false;
    bool micBannerDismissed_ = false;
    std::optional<std::string> addingClipName_;
    std::optional<std::string> addingAudioName_;
    AudioRow addingAudioRow_ = AudioRow::voice;
    bool importsCancelled_ = false;
    bool showsLibraryPicker_ = false;
    bool showsMusicLibrary_ = false;
};

} // namespace App
