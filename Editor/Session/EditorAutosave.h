#pragma once

// Saves the edit of one open project into its project document without the user asking.
//
// A thin adapter between the project's `EditorCoordinator` and the debounced save engine
// (`ProjectAutosaveCoordinator`): it takes the coordinator's `exportEditorState()` as the snapshot to save, lets
// the engine debounce, skip unchanged states and queue saves, writes through `ProjectStore::writeEditorState` on
// the thread pool, and publishes the engine's progress as `status`. A failed write is never thrown: it becomes
// `failed` with the error's text, and the next save tries again.
//
// The autosave does not keep the coordinator alive; once it is gone there is nothing to save. A write already
// under way when the autosave is destroyed finishes with its own copy of the store.
//
// A project whose document is gone (deleted while its editor is open) is `projectDeleted`: found so by a write that
// had nothing to write into, or by `checkProject`. From then on nothing is saved or tried, until a check finds the
// document back; the state of then is saved into it.
//
// Main thread only.

#include "Editor/Coordinator/EditorCoordinator.h"
#include "Editor/Project/ProjectStore.h"
#include "Editor/Session/ProjectAutosave.h"

#include <QObject>
#include <QPointer>

#include <QCoroTask>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace Editor {

class EditorAutosave : public QObject {
    Q_OBJECT

public:
    struct Status {
        enum class Kind { idle, saving, saved, failed, projectDeleted };

        Kind kind = Kind::idle;
        std::string failure; // for `failed`: the write error's text

        static Status idle() { return {}; }
        static Status saving() { return {Kind::saving, {}}; }
        static Status saved() { return {Kind::saved, {}}; }
        static Status failed(std::string failure) { return {Kind::failed, std::move(failure)}; }
        static Status projectDeleted() { return {Kind::projectDeleted, {}}; }

        bool operator==(const Status&) const = default;
    };

    // Status `idle`, nothing pending. The editor opens projects with a debounce of 0.8 s.
    EditorAutosave(ProjectStore store, std::string projectId, EditorCoordinator* coordinator,
                   std::chrono::nanoseconds debounce, QObject* parent = nullptr);
    ~EditorAutosave() override;

    const Status& status() const { return status_; }

    // Takes the current state as already saved (a project just opened): drops any pending save; `status` stays.
    void markOpened();
    // Hands the current state to the debounced save; after every edit.
    void scheduleSave();
    // Saves the current state now, after any save under way, and waits. True when the newest state is then the
    // one last written; false while it is unwritten (a failed write, a deleted project).
    QCoro::Task<bool> flush();
    // Looks on the pool whether the project's document is still there, and follows what it finds (see above).
    QCoro::Task<void> checkProject();

signals:
    void statusChanged(const Editor::EditorAutosave::Status& status);

private:
    std::optional<ProjectAutosaveSnapshot> currentSnapshot() const;
    void setStatus(Status status);
    // Writes one snapshot; a document that is gone makes the project deleted before the failure goes on.
    static QCoro::Task<void> write(QPointer<EditorAutosave> self, ProjectStore store, ProjectAutosaveSnapshot snapshot);
    static QCoro::Task<void> check(QPointer<EditorAutosave> self);
    void projectFound(bool there);

    Status status_;
    ProjectStore store_;
    std::string projectId_;
    QPointer<EditorCoordinator> coordinator_;
    std::unique_ptr<ProjectAutosaveCoordinator> engine_;
};

} // namespace Editor
