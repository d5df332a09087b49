#include "app/Editor/Captions/EditorTranscriptActions.h"

#include "app/Editor/Model/EditorViewModel.h"

#include <algorithm>

namespace App {

namespace {

// A cut this short or shorter changes nothing.
constexpr double shortestTranscriptCut = 0.001;

bool transcriptActionsReady(const EditorViewModel& model) {
    return model.phase() == EditorViewModel::LoadPhase::ready && model.coordinator();
}

} // namespace

void EditorTranscriptActions::clickTranscriptItem(EditorViewModel& model, const Editor::TranscriptItem& item,
                                                  bool extend) {
    EditorTranscriptModel& transcript = model.transcript();
    if (!transcript.canSelect(item)) return;
    if (model.coordinator()) model.coordinator()->zooms().clearZoomSelection();
    if (extend && transcript.extendSelection(item)) return;
    transcript.selectOne(item);
    model.playback().seek(item.span() ? item.span()->lower : 0);
}

void EditorTranscriptActions::dragTranscript(EditorViewModel& model, const Editor::TranscriptItem& from,
                                             const Editor::TranscriptItem& to) {
    EditorTranscriptModel& transcript = model.transcript();
    if (!transcript.indexOf(from) || !transcript.indexOf(to)) return;
    if (model.coordinator()) model.coordinator()->zooms().clearZoomSelection();
    transcript.selectSpan(from, to);
}

void EditorTranscriptActions::deleteTranscriptSelection(EditorViewModel& model) {
    if (!transcriptActionsReady(model)) return;
    auto range = model.transcript().selectedRange();
    if (!range) return;
    Editor::EditorCoordinator& coordinator = *model.coordinator();
    const Editor::TranscriptSpan span = coordinator.captions().transcriptCut(*range, model.transcript().paragraphs());
    if (span.upper - span.lower > shortestTranscriptCut)
        coordinator.timeline().deleteOutputSpan(span.lower, span.upper);
    model.playback().placePlayhead(std::min(span.lower, coordinator.timeline().outputDuration()));
    model.afterEdit();
}

void EditorTranscriptActions::restore(EditorViewModel& model, const Editor::TranscriptRemovedItem& item) {
    if (!transcriptActionsReady(model) || model.coordinator()->captions().restoreRefusal(item)) return;
    model.coordinator()->captions().restore(item);
    model.afterEdit();
}

void EditorTranscriptActions::fixTranscriptWord(EditorViewModel& model, const Editor::TranscriptWordItem& word,
                                                const std::string& text) {
    if (!transcriptActionsReady(model) || text == word.text) return;
    model.coordinator()->captions().fixTranscriptWord(word.transcript, word.word, text);
    model.afterEdit();
}

} // namespace App
