#pragma once

// The editor coordinator as voice clean-up reads it: the loaded recording and the timeline as it stands. The
// coordinator is the project's lifetime, so the clean-up queue stops caring once the editor's coordinator is gone.
//
// Main thread only, like the coordinator.

#include "Editor/Audio/VoiceCleanupProject.h"
#include "Editor/Coordinator/EditorCoordinator.h"

#include <QPointer>

namespace App {

class CoordinatorCleanupProject : public Editor::VoiceCleanupProject {
public:
    explicit CoordinatorCleanupProject(Editor::EditorCoordinator* coordinator) : coordinator_(coordinator) {}

    QObject* lifetime() override { return coordinator_.data(); }
    std::optional<Recording> voiceCleanupRecording() const override;
    Editor::TimelineEditSnapshot voiceCleanupSnapshot() const override;

private:
    QPointer<Editor::EditorCoordinator> coordinator_;
};

} // namespace App
