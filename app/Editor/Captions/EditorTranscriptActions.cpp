#include "app/Editor/Captions/EditorTranscriptActions.h"

#include "app/Editor/Model/EditorViewModel.h"
#include "app/Editor/Model/ReadyEdit.h"

#include <algorithm>

namespace App {

namespace {

using Coordinator = Editor::EditorCoordinator;

} // namespace

void EditorTranscriptActions::clickTranscriptItem(EditorViewModel& model, const Editor::TranscriptItem& item,
                                                  bool extend) {
    EditorTranscriptModel& transcript = model.transcript();
    if (!transcript.canSelect(item)) return;
    ModelCallbacks::changeSelection(model, [](Editor::EditorCoordinator& c) { c.zooms().clearZoomSelection(); });
    if (extend && transcript.extendSelection(item)) return;
    transcript.selectOne(item);
    model.playback().seek(item.span() ? item.span()->lower : 0);
}

void EditorTranscriptActions::dragTranscript(EditorViewModel& model, const Editor::TranscriptItem& from,
                                             const Editor::TranscriptItem& to) {
    EditorTranscriptModel& transcript = model.transcript();
    if (!transcript.indexOf(from) || !transcript.indexOf(to)) return;
    ModelCallbacks::changeSelection(model, [](Editor::EditorCoordinator& c) { c.zooms().clearZoomSelection(); });
    transcript.selectSpan(from, to);
}

void EditorTranscriptActions::deleteTranscriptSelection(EditorViewModel& model) {
    auto range = model.transcript().selectedRange();
    // While the transcript is built again its words are those of an earlier timeline: their times would cut elsewhere.
    if (!range || !model.transcript().isCurrent()) return;
    ModelCallbacks::readyEdit(model, [](Coordinator& c, const Editor::TranscriptSpan& range,
                                        const std::vector<Editor::TranscriptParagraph>& paragraphs) {
        return c.captions().deleteTranscriptSelection(range, paragraphs);
    })(*range, model.transcript().paragraphs());
}

void EditorTranscriptActions::restore(EditorViewModel& model, const Editor::TranscriptRemovedItem& item) {
    ModelCallbacks::readyEdit(model, [](Coordinator& c, const Editor::TranscriptRemovedItem& item) {
        if (c.captions().restoreRefusal(item)) return false;
        c.captions().restore(item);
        return true;
    })(item);
}

void EditorTranscriptActions::fixTranscriptWord(EditorViewModel& model, const Editor::TranscriptWordItem& word,
                                                const std::string& text) {
    ModelCallbacks::readyEdit(model,
                              [](Coordinator& c, const Editor::TranscriptWordItem& word, const std::string& text) {
                                  if (text == word.text) return false;
                                  c.captions().fixTranscriptWord(word.transcript, word.word, text);
                                  return true;
                              })(word, text);
}

} // namespace App
