#pragma once

// The application's editor windows: how a project (or a recording) is opened in one, at most one window per
// project. Opening a project whose window is open brings that window forward instead of opening a second editor on
// the same files, which would then overwrite each other's saves. A window is forgotten once its close sequence
// has ended, so the project can be opened afresh.
//
// Opening runs the editor's whole opening (the recording loaded on the pool, the saved edits restored) before the
// window appears; a recording that cannot be opened still gets a window, with the failed screen and "Try again".
// A project deleted in the library closes its window first (`closeProject`).
//
// Main thread only.

#include <QObject>
#include <QPointer>

#include "Editor/Session/EditorOpening.h"
#include "app/Editor/Model/EditorValueTypes.h"
#include "app/Editor/Window/EditorFixture.h"

#include <QCoroTask>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace App {

class EditorViewModel;
class EditorWindowController;

class EditorWindows : public QObject {
    Q_OBJECT

public:
    // What opening asks of the editor's factory, besides the fixture.
    struct Options {
        Editor::EditorLoadPhase phase = Editor::EditorLoadPhase::ready;
        std::optional<MicAudioStatus> micStatus;
        // The project store's folder, for restoring and saving a project's edits; none saves nothing.
        std::optional<std::filesystem::path> projectsDirectory;
        bool startsVoiceCleanup = true;
    };

    explicit EditorWindows(QObject* parent = nullptr);
    ~EditorWindows() override;

    // The process's editor windows, as the application opens them.
    static EditorWindows& shared();

    // Opens the fixture's editor window titled `title` and shows it; a project's window is titled after the name
    // its editor shows instead, the project's title when the store reads it. `closed` is called once that window
    // has closed (for a project already open: when its window closes). Returns at once; the window appears once
    // the recording is loaded.
    void open(EditorFixture fixture, QString title, Options options, std::function<void()> closed = {});

    // The window of a project, while it is open or opening.
    EditorWindowController* window(const std::string& projectId) const;
    // Brings the project's window forward; false when it has none shown (none open, one still opening or closing).
    bool present(const std::string& projectId);
    // The library renamed a project: its window, open or still opening, shows the new title (header, window title,
    // export and share panels).
    void retitle(const std::string& projectId, const std::string& title);
    // The project is about to be deleted: its window closes as its close button closes it (the last edits saved, a
    // voiceover take committed), and one still opening never shows. Resumes once that has ended; at once when the
    // project has no window.
    QCoro::Task<void> closeProject(std::string projectId);
    // Every window now open.
    std::vector<EditorWindowController*> windows() const;

    // The factory's result for a fixture: the recording opened in a new view model (its size read on the pool).
    static QCoro::Task<std::unique_ptr<EditorViewModel>> makeViewModel(EditorFixture fixture, Options options);

signals:
    // A window was made and shown.
    void windowOpened(EditorWindowController* window);
    void windowClosed();

private:
    struct Entry;

    static QCoro::Task<void> openWindow(QPointer<EditorWindows> self, uint64_t serial, EditorFixture fixture,
                                        QString title, Options options);
    void closedWindow(uint64_t serial);
    Entry* entryFor(const std::string& projectId);

    std::map<uint64_t, std::unique_ptr<Entry>> entries_;
    uint64_t serial_ = 0;
};

} // namespace App
