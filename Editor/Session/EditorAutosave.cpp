#include "Editor/Session/EditorAutosave.h"

namespace Editor {

EditorAutosave::EditorAutosave(ProjectStore store, std::string projectId, EditorCoordinator* coordinator,
                               std::chrono::nanoseconds debounce, QObject* parent)
    : QObject(parent), store_(std::move(store)), projectId_(std::move(projectId)), coordinator_(coordinator),
      engine_(std::make_unique<ProjectAutosaveCoordinator>(debounce)) {
    // The save holds its own copy of the store, never the autosave, so a write under way can always finish.
    auto save = [store = store_](ProjectAutosaveSnapshot snapshot) {
        return ProjectStore::writeEditorStateInPool(store, std::move(snapshot.editorState),
                                                    std::move(snapshot.projectId));
    };
    QPointer<EditorAutosave> self(this);
    auto report = [self](ProjectAutosaveStatus status) {
        if (!self) return;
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

void EditorAutosave::markOpened() { engine_->markSaved(currentSnapshot()); }

void EditorAutosave::scheduleSave() { engine_->schedule(currentSnapshot()); }

QCoro::Task<bool> EditorAutosave::flush() {
    auto flushing = engine_->flush(currentSnapshot());
    co_return co_await std::move(flushing);
}

} // namespace Editor
