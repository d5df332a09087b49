#pragma once

// The transcript panel's actions that reach past the transcript's own state: clicking a word (which moves the
// playhead), dragging over words, cutting the selected words out of the video, restoring a removed run and
// correcting a word. Every change of the timeline goes through the coordinator as one undoable edit followed by
// the view model's after-edit step; the selection itself is the transcript model's.
//
// Main thread only; every call is synchronous.

#include "Editor/Captions/TranscriptItem.h"

#include <string>

namespace App {

class EditorViewModel;

struct EditorTranscriptActions {
    // A plain click selects the item and moves the playhead to it; `extend` (shift) selects from the anchor.
    static void clickTranscriptItem(EditorViewModel& model, const Editor::TranscriptItem& item, bool extend);
    static void dragTranscript(EditorViewModel& model, const Editor::TranscriptItem& from,
                               const Editor::TranscriptItem& to);
    static void deleteTranscriptSelection(EditorViewModel& model);
    static void restore(EditorViewModel& model, const Editor::TranscriptRemovedItem& item);
    static void fixTranscriptWord(EditorViewModel& model, const Editor::TranscriptWordItem& word,
                                  const std::string& text);
};

} // namespace App
