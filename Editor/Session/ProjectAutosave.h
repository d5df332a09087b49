#pragma once

// Saving every edit without a save command.
//
// The editor hands `ProjectAutosaveCoordinator` its state after each edit (`schedule`). Once edits have paused for
// the debounce interval, the newest state goes to the save handler. A state equal to the one last saved is never
// saved again, so an edit undone within the interval writes nothing. At most one save runs at a time: states
// that arrive meanwhile are remembered and the newest is saved right after, without another wait. `flush` saves
// now and returns once everything handed in is saved (or the save failed), which is what closing a window waits
// for. The coordinator knows nothing of files: the save handler does the writing, off the main thread.
//
// Main thread only: the debounce timer, the save loop and every public member run there, so no field needs a
// lock. The save handler is awaited from the main thread and may do its work elsewhere.

#include "Editor/Project/ProjectEditorState.h"

#include <QObject>
#include <QPromise>
#include <QTimer>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Editor {

struct ProjectAutosaveSnapshot {
    std::string projectId;
    ProjectEditorState editorState;

    bool operator==(const ProjectAutosaveSnapshot&) const = default;
};

struct ProjectAutosaveStatus {
    enum class Kind { saving, saved, failed };

    Kind kind = Kind::saved;
    std::string failure; // for `failed`: the description of the save handler's error

    static ProjectAutosaveStatus saving() { return {Kind::saving, {}}; }
    static ProjectAutosaveStatus saved() { return {Kind::saved, {}}; }
    static ProjectAutosaveStatus failed(std::string failure) { return {Kind::failed, std::move(failure)}; }

    bool operator==(const ProjectAutosaveStatus&) const = default;
};

class ProjectAutosaveCoordinator : public QObject {
    Q_OBJECT

public:
    // Writes one snapshot; throws to report a failed save. It must not hold the coordinator (it may outlive it).
    using SaveHandler = std::function<QCoro::Task<void>(ProjectAutosaveSnapshot)>;
    using StatusHandler = std::function<void(ProjectAutosaveStatus)>;

    explicit ProjectAutosaveCoordinator(std::chrono::nanoseconds debounce, SaveHandler saveHandler = {},
                                        StatusHandler statusHandler = {}, QObject* parent = nullptr);

    // Replaces both handlers; a save already running finishes with the handler it started with.
    void installHandlers(SaveHandler save, StatusHandler status);

    // The newest state after an edit; restarts the debounce unless it equals the last saved state (then a
    // pending save is dropped) or a save is running (then it is saved right after). No snapshot: ignored.
    void schedule(std::optional<ProjectAutosaveSnapshot> snapshot);
    // Declares a state saved without saving it (a project just opened): drops any pending save.
    void markSaved(std::optional<ProjectAutosaveSnapshot> snapshot);
    // Saves the given (or already held) state now, after any running save, and waits for it. True when the
    // newest state is then the last saved one. False also when the coordinator is destroyed meanwhile.
    QCoro::Task<bool> flush(std::optional<ProjectAutosaveSnapshot> snapshot);

    // The last status reported; nothing before the first save.
    const std::optional<ProjectAutosaveStatus>& status() const { return status_; }
    bool isSaving() const { return isSaving_; }

signals:
    // Emitted with every status also given to the status handler: `saving` before each save, then `saved` or
    // `failed`. Nothing is reported when there is nothing to save.
    void statusChanged(const Editor::ProjectAutosaveStatus& status);

private:
    void cancelPendingSave();
    void startSaveLoop();
    QCoro::Task<void> saveLatestSnapshot();
    void report(const ProjectAutosaveStatus& status);
    void wakeWaiters();

    SaveHandler saveHandler_;
    StatusHandler statusHandler_;
    QTimer debounceTimer_;
    std::optional<ProjectAutosaveSnapshot> latestSnapshot_;
    std::optional<ProjectAutosaveSnapshot> lastSavedSnapshot_;
    bool isSaving_ = false;
    bool needsSaveAfterCurrent_ = false;
    std::vector<std::shared_ptr<QPromise<void>>> saveCompletionWaiters_;
    std::optional<ProjectAutosaveStatus> status_;
};

} // namespace Editor
