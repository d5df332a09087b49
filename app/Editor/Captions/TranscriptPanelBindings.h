#pragma once

// What the transcript panel asks of its window's model: clicking and dragging over words (the selection moves the
// playhead), restoring a removed run and correcting a word, each through the transcript actions. Each callback holds
// the model weakly. The panel's state is made from the transcript model alone (`TranscriptPanelState::make`).
//
// Main thread only.

#include "app/Editor/Captions/TranscriptPanel.h"

namespace App {

class EditorViewModel;

struct TranscriptPanelBindings {
    static TranscriptPanelActions actions(EditorViewModel& model);
};

} // namespace App
