#include "app/Editor/Sound/EditorVoiceoverLink.h"

#include "app/Editor/Model/EditorViewModel.h"

namespace App {

EditorVoiceoverLink::EditorVoiceoverLink(EditorViewModel& editor) : editor_(&editor) {}

bool EditorVoiceoverLink::ready() const { return editor_ && editor_->phase() == EditorViewModel::LoadPhase::ready; }

void EditorVoiceoverLink::setLocked(bool locked) {
    if (editor_) editor_->setVoiceoverLocked(locked);
}

std::optional<Editor::VoiceoverTakePlan> EditorVoiceoverLink::planTake() {
    if (!editor_ || !editor_->coordinator()) return std::nullopt;
    return editor_->coordinator()->voiceover().planVoiceoverTake(editor_->playback().currentTime());
}

void EditorVoiceoverLink::beginTake(double start, bool muteProject) {
    if (editor_) editor_->beginVoiceoverTake(start, muteProject);
}

void EditorVoiceoverLink::advanceTake(double duration, const std::vector<float>& newLevels) {
    if (editor_) editor_->advanceVoiceoverTake(duration, newLevels);
}

void EditorVoiceoverLink::endTake() {
    if (editor_) editor_->endVoiceoverTake();
}

QCoro::Task<std::optional<Editor::EditorAudioClip>> EditorVoiceoverLink::commitTake(Editor::VoiceoverTakePlan plan) {
    if (!editor_) co_return std::nullopt;
    auto committing = editor_->commitVoiceoverTake(std::move(plan));
    co_return co_await std::move(committing);
}

void EditorVoiceoverLink::seek(double seconds) {
    if (editor_) editor_->playback().seek(seconds);
}

} // namespace App
