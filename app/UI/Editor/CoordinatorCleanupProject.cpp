#include "app/UI/Editor/CoordinatorCleanupProject.h"

namespace App {

std::optional<Editor::VoiceCleanupProject::Recording> CoordinatorCleanupProject::voiceCleanupRecording() const {
    if (!coordinator_ || !coordinator_->recording()) return std::nullopt;
    const auto& recording = *coordinator_->recording();
    return Recording{recording.screenVideo, recording.duration};
}

Editor::TimelineEditSnapshot CoordinatorCleanupProject::voiceCleanupSnapshot() const {
    if (!coordinator_) return {};
    return coordinator_->driver().state().snapshot;
}

} // namespace App
