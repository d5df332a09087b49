#pragma once

// The transcript panel's actions: showing the panel (which asks for transcripts), rebuilding its state from the
// coordinator while keeping the selection on the same words, clicking, shift-clicking and dragging over words,
// cutting the selected words out of the video, restoring a removed run and correcting a word. Every change of the
// timeline goes through the coordinator as one undoable edit followed by the view model's after-edit step.
//
// The selection is a closed range of indexes into the selectable items (words and pauses only). Main thread only;
// every call is synchronous.

#include "app/Editor/EditorViewModel.h"

#include <optional>
#include <string>

namespace App {

struct EditorTranscriptActions {
    // Opening the panel the first time starts transcription, also while captions are off.
    static void setShowsTranscript(EditorViewModel& model, bool shows);
    // Rebuilds the paragraphs, the muted speakers and the selectable items; the selection and the anchor follow
    // their items by id, and a selection whose end went is cleared.
    static void refresh(EditorViewModel& model);
    static std::optional<int> transcriptIndex(const EditorViewModel& model, const Editor::TranscriptItem& item);
    // A plain click selects the item and moves the playhead to it; `extend` (shift) selects from the anchor.
    static void clickTranscriptItem(EditorViewModel& model, const Editor::TranscriptItem& item, bool extend);
    static void dragTranscript(EditorViewModel& model, const Editor::TranscriptItem& from,
                               const Editor::TranscriptItem& to);
    // The output seconds the selection's words and pauses span.
    static std::optional<Editor::TranscriptSpan> transcriptSelectedRange(const EditorViewModel& model);
    static void deleteTranscriptSelection(EditorViewModel& model);
    static void restore(EditorViewModel& model, const Editor::TranscriptRemovedItem& item);
    static void fixTranscriptWord(EditorViewModel& model, const Editor::TranscriptWordItem& word,
                                  const std::string& text);
    // "Clip 2 · <source name>" for the clip a paragraph starting at `time` opens; empty without clips.
    static std::string transcriptClipLabel(const EditorViewModel& model, double time);
};

} // namespace App
