#pragma once

// The voiceover's view of an editor window's model, held weakly: the take's calls reach `EditorViewModel`'s
// voiceover bridge, its playhead and its coordinator's planning.

#include "app/Editor/Sound/VoiceoverEditor.h"

#include <QPointer>

namespace App {

class EditorViewModel;

class EditorVoiceoverLink : public VoiceoverEditor {
public:
    explicit EditorVoiceoverLink(EditorViewModel& editor);

    bool exists() const override { return !editor_.isNull(); }
    bool ready() const override;
    void setLocked(bool locked) override;
    std::optional<Editor::VoiceoverTakePlan> planTake() override;
    void beginTake(double start, bool muteProject) override;
    void advanceTake(double duration, const std::vector<float>& newLevels) override;
    void endTake() override;
    QCoro::Task<std::optional<Editor::EditorAudioClip>> commitTake(Editor::VoiceoverTakePlan plan) override;
    void seek(double seconds) override;

private:
    QPointer<EditorViewModel> editor_;
};

} // namespace App
