#pragma once

// What a take becomes once it has ended: a completed take is registered as a project (off the main thread) and its
// editor opens; an interrupted take is registered with its cause and announced to the library; a take that failed
// to start is an alert; a discarded take leaves nothing. It also opens projects in their editors and counts the
// editor windows it opened that are still open, so that the library comes back when the last one closes.
//
// Once the application is quitting (`quitting()`), an outcome is still registered, but no editor opens and no alert
// waits for an answer: failures go to the log.
//
// Main thread only. The recorder model owns it and sets its three callbacks; `TakeStart` hands it each outcome.

// Qt's headers first: moc parses the standard library's concepts only after them.
#include <QObject>

#include <QCoroTask>
#include <QPointer>

#include "CaptureEngine/Coordinator/RecordingCoordinator.h"
#include "Editor/Project/ProjectStore.h"
#include "app/Common/ProjectLibraryToast.h"
#include "app/Recorder/RecorderWindows.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace App {

class Preferences;

class TakeOutcomes : public QObject {
    Q_OBJECT

public:
    // Projects go to `projectsDirectory`, the cloud scope's projects folder when none. The editor's first cursor
    // settings come from `preferences`, which must outlive this.
    TakeOutcomes(std::shared_ptr<RecorderWindows> surfaces, const Preferences& preferences,
                 std::optional<std::filesystem::path> projectsDirectory, QObject* parent);

    // Deals with a take's outcome; `takeHandled` follows once it has been.
    void handle(const CaptureEngine::RecordingCoordinator::Outcome& outcome);
    // Opens a project's editor window (also for projects opened from the library or a document).
    void openEditor(const Editor::RecordingHandoffFields& recording, const std::string& projectId);
    // Opens a project of the store in its editor once the store has been read on the pool; nothing when the store
    // holds no take for the id.
    void openProject(const std::string& projectId);
    // From now on outcomes open no window (see above).
    void quitting() { quitting_ = true; }
    // Some outcome handed to `handle` has a take that is not registered yet.
    bool settling() const { return settling_ > 0; }
    // Editor windows opened here that are still open.
    size_t openEditorCount() const { return openEditors_.size(); }
    // Made on first use; it touches no disk until used.
    const Editor::ProjectStore& projectStore();

    // Set by the owner; each is called on the main thread.
    std::function<void()> onProjectsChanged = [] {};
    std::function<void()> onShowLibrary = [] {};
    std::function<void(const ProjectLibraryToast&)> onInterrupted = [](const ProjectLibraryToast&) {};

signals:
    void editorOpenRequested(const QString& projectId);
    // A take's outcome has been dealt with (registered, announced, alerted and the alert answered, or dropped).
    void takeHandled();
    // A take has been registered (or could not be): `settling()` may have become false.
    void takeSettled();

private:
    // Each holds this by a QPointer it checks after every await.
    static QCoro::Task<void> registerAndOpen(QPointer<TakeOutcomes> self, Editor::ProjectStore store,
                                             CaptureEngine::RecordingArtifacts artifacts);
    static QCoro::Task<void> registerInterrupted(QPointer<TakeOutcomes> self, Editor::ProjectStore store,
                                                 CaptureEngine::FailureCause cause,
                                                 CaptureEngine::RecordingArtifacts salvaged);
    static QCoro::Task<void> alertThenHandled(QPointer<TakeOutcomes> self, std::shared_ptr<RecorderWindows> surfaces,
                                              RecorderAlert alert);
    // One take of `settling()` has been registered, or has failed to be.
    void settle();
    static QCoro::Task<void> openStoredProject(QPointer<TakeOutcomes> self, Editor::ProjectStore store,
                                               std::string projectId);

    std::shared_ptr<RecorderWindows> surfaces_;
    const Preferences& preferences_;
    std::optional<std::filesystem::path> projectsDirectory_;
    std::optional<Editor::ProjectStore> projectStore_;
    // One entry per editor window still open, so that closing one never forgets another.
    std::set<uint64_t> openEditors_;
    uint64_t editorSerial_ = 0;
    size_t settling_ = 0;
    bool quitting_ = false;
};

} // namespace App
