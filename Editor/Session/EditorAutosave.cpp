#include "Editor/Session/EditorAutosave.h"

#include "Platform/foundation/Async.h"

#include <exception>

namespace Editor {

EditorAutosave::EditorAutosave(ProjectStore store, std::string projectId, EditorCoordinator* coordinator,
                               std::chrono::nanoseconds debounce, QObject* parent)
    : QObject(parent), store_(std::move(store)), projectId_(std::move(projectId)), coordinator_(coordinator),
      engine_(std::make_unique<ProjectAutosaveCoordinator>(debounce)) {
    QPointer<EditorAutosave> self(this);
    // The save holds its own copy of the store and the autosave only weakly, so a write under way can always finish.
    auto save = [self, store = store_](ProjectAutosaveSnapshot snapshot) {
        return write(self, store, std::move(snapshot));
    };
    auto report = [self](ProjectAutosaveStatus status) {
        // A deleted project stays so, whatever a write begun before ends with.
        if (!self || self->status_.kind == Status::Kind::projectDeleted) return;
        switch (status.kind) {
        case ProjectAutosaveStatus::Kind::saving:
            return self->setStatus(Status::saving());
        case ProjectAutosaveStatus::Kind::saved:
            return self->setStatus(Status::saved());
        case ProjectAutosaveStatus::Kind::failed:
            return self->setStatus(Status::failed(std::move(status.failure)));
        }
    };
    engine_->installHandlers(std::move(save), std::move(report));
}

EditorAutosave::~EditorAutosave() = default;

std::optional<ProjectAutosaveSnapshot> EditorAutosave::currentSnapshot() const {
    if (!coordinator_) return std::nullopt;
    return ProjectAutosaveSnapshot{projectId_, coordinator_->exportEditorState()};
}

void EditorAutosave::setStatus(Status status) {
    status_ = std::move(status);
    emit statusChanged(status_);
}

QCoro::Task<void> EditorAutosave::write(QPointer<EditorAutosave> self, ProjectStore store,
                                        ProjectAutosaveSnapshot snapshot) {
    std::exception_ptr failure;
    bool documentGone = false;
    try {
        auto writing = ProjectStore::writeEditorStateInPool(std::move(store), std::move(snapshot.editorState),
                                                            std::move(snapshot.projectId));
        co_await std::move(writing);
    } catch (const ProjectStore::StoreError& error) {
        documentGone = error.kind() == ProjectStore::StoreError::Kind::unknownProject;
        failure = std::current_exception();
    }
    if (documentGone && self) self->projectFound(false);
    if (failure) std::rethrow_exception(failure);
}

QCoro::Task<void> EditorAutosave::check(QPointer<EditorAutosave> self) {
    auto job = [store = self->store_, id = self->projectId_] { return store.hasProject(id); };
    auto looking = Platform::runInPool(std::move(job));
    const bool there = co_await std::move(looking);
    if (self) self->projectFound(there);
}

void EditorAutosave::projectFound(bool there) {
    const bool deleted = status_.kind == Status::Kind::projectDeleted;
    if (!there && !deleted) setStatus(Status::projectDeleted());
    if (there && deleted) {
        setStatus(Status::idle());
        engine_->schedule(currentSnapshot());
    }
}

void EditorAutosave::markOpened() { engine_->markSaved(currentSnapshot()); }

void EditorAutosave::scheduleSave() {
    // Nothing is tried into a document that is gone.
    if (status_.kind == Status::Kind::projectDeleted) return;
    engine_->schedule(currentSnapshot());
}

QCoro::Task<bool> EditorAutosave::flush() {
    if (status_.kind == Status::Kind::projectDeleted) co_return false;
    auto flushing = engine_->flush(currentSnapshot());
    co_return co_await std::move(flushing);
}

QCoro::Task<void> EditorAutosave::checkProject() { return check(QPointer<EditorAutosave>(this)); }

} // namespace Editor
