#pragma once

// New media entering an open project: a video file becomes a clip, another recording of the project library becomes
// a clip with its facecam and pointer track, an audio file becomes a voice clip and a song becomes music. Each
// import shows its name while the coordinator copies the file beside the recording (on the pool), then runs the
// after-edit step and loads the new waveforms, or shows the failure in the "That couldn't be added" alert. One clip
// import and one audio import (voice or music) run at a time; a request while one runs is dropped silently.
//
// Closing the window cancels what is still importing: the notices model's `cancelImports` is set, and an import that
// finishes after it takes its clip back out of the timeline and removes the files it copied, so a closed project
// keeps no media that nothing plays. (An import whose coordinator is gone removes its copies in the coordinator.)
//
// The library's recordings are read off the main thread; a recording is offered only while its screen video is a
// regular file, and its facecam and pointer track only as regular files (a project document may name anything).
//
// Main thread only. The tasks these return may be dropped: they hold the view model weakly.

#include "Editor/Coordinator/CoordinatorValues.h"
#include "Editor/Media/EditorTimelineData.h"
#include "app/Editor/Model/EditorValueTypes.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace App {

class EditorViewModel;

struct EditorMediaActions {
    // An open panel: one file, no folders, the prompt "Add".
    struct OpenPanel {
        QString title;
        QStringList nameFilters;
    };
    // Shows the panel modal to `over`'s window (to the application without one) and gives the chosen file; none when
    // cancelled or when the window went first. No event loop runs inside it: the caller goes on at the answer.
    // Replaceable (tests, the render tools).
    static std::function<QCoro::Task<std::optional<std::filesystem::path>>(QWidget* over, OpenPanel panel)> chooseFile;
    static OpenPanel clipPanel();
    static OpenPanel audioPanel(const QString& title);

    // The add-clip button: the panel over `over`'s window, then the file appended after the last clip, if the
    // window's model is still there.
    static QCoro::Task<void> addClipFromComputer(EditorViewModel& model, QPointer<QWidget> over);
    // A file dropped on the video row at an output time: it lands between the clips left and right of the drop,
    // as a library recording (with its companions and title) when it is one.
    static QCoro::Task<void> addDroppedVideo(EditorViewModel& model, std::filesystem::path url, double time);
    // Where a clip dropped at an output time goes: after every clip whose middle lies before the drop.
    static std::int64_t dropInsertionIndex(const std::vector<Editor::EditorClip>& clips, double time);
    // The recordings of the library in `projectsDirectory` other than `ownRecording`, in the store's order. Blocks on
    // the disk.
    static std::vector<EditorLibraryRecording>
    readLibraryRecordings(const std::filesystem::path& projectsDirectory,
                          const std::optional<std::filesystem::path>& ownRecording);
    // The recordings of the project library other than this project's own, read on the pool.
    static QCoro::Task<std::vector<EditorLibraryRecording>> libraryRecordings(EditorViewModel& model);
    // Closes the library picker, then appends the recording.
    static QCoro::Task<void> addClipFromLibrary(EditorViewModel& model, EditorLibraryRecording recording);

    static QCoro::Task<void> addAudioFromComputer(EditorViewModel& model, std::optional<double> at,
                                                  QPointer<QWidget> over);
    // A voice clip at `at`, or after the voice row's end for none.
    static QCoro::Task<void> addAudio(EditorViewModel& model, std::filesystem::path url, std::optional<double> at);
    static QCoro::Task<void> addMusicFromComputer(EditorViewModel& model, QPointer<QWidget> over);
    static QCoro::Task<void> addMusic(EditorViewModel& model, std::filesystem::path url);
    // True when the song was added; the music library calls this too.
    static QCoro::Task<bool> addMusicNow(EditorViewModel& model, std::filesystem::path url, std::string displayName,
                                         bool opensAudioPanel);

    struct ClipImport {
        std::filesystem::path file;
        Editor::CoordinatorValues::AddedClipKind kind = Editor::CoordinatorValues::AddedClipKind::file;
        std::string displayName;
        std::optional<std::filesystem::path> facecam;
        std::optional<std::int64_t> facecamOffsetMs;
        std::optional<std::filesystem::path> cursor;
        std::optional<std::int64_t> index; // none: after the last clip
    };
    // The shared start of the three clip entry points.
    static QCoro::Task<void> startClipImport(EditorViewModel& model, ClipImport import);

private:
    enum class ImportKind { clip, audio };

    static QCoro::Task<void> runChosenClip(QPointer<EditorViewModel> self, QPointer<QWidget> over);
    static QCoro::Task<void> runChosenAudio(QPointer<EditorViewModel> self, std::optional<double> at,
                                            QPointer<QWidget> over);
    static QCoro::Task<void> runChosenMusic(QPointer<EditorViewModel> self, QPointer<QWidget> over);

    static QCoro::Task<void> runClipImport(QPointer<EditorViewModel> self, ClipImport import);
    static QCoro::Task<void> runDrop(QPointer<EditorViewModel> self, std::filesystem::path url, double time);
    static QCoro::Task<void> runAudioImport(QPointer<EditorViewModel> self, std::filesystem::path url,
                                            std::optional<double> at);
    static QCoro::Task<bool> runMusicImport(QPointer<EditorViewModel> self, std::filesystem::path url,
                                            std::string displayName, bool opensAudioPanel);
    static QCoro::Task<std::vector<EditorLibraryRecording>>
    readLibrary(std::optional<std::filesystem::path> ownRecording);
    // The three import runners' shared end, once the coordinator's copy is done: an import that finished after the
    // window closed is taken back with its copies, a failure shows in the alert, and an added clip or song runs the
    // after-edit step (first opening the sound tab for `opensSoundTab`) and loads the waveforms. The import's name
    // goes in each case. True when the import stays in the project.
    static QCoro::Task<bool> endImport(QPointer<EditorViewModel> self, ImportKind kind, std::optional<QUuid> clipID,
                                       std::optional<std::string> failure, bool opensSoundTab);
};

} // namespace App
