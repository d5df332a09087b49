#include "app/Editor/Captions/TranscriptPanelBindings.h"

#include "app/Editor/Captions/EditorTranscriptActions.h"
#include "app/Editor/Common/ModelCallbacks.h"
#include "app/Editor/Model/EditorViewModel.h"

namespace App {

using ModelCallbacks::whileModelLives;

TranscriptPanelActions TranscriptPanelBindings::actions(EditorViewModel& model) {
    TranscriptPanelActions actions;
    actions.click = whileModelLives(model, &EditorTranscriptActions::clickTranscriptItem);
    actions.drag = whileModelLives(model, &EditorTranscriptActions::dragTranscript);
    actions.restore = whileModelLives(model, &EditorTranscriptActions::restore);
    actions.fixWord = whileModelLives(model, &EditorTranscriptActions::fixTranscriptWord);
    return actions;
}

} // namespace App
