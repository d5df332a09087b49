#pragma once

// What the inspector asks of its window's models: its state (the tab, the edit's look and selection, the voice
// clean-up and caption queues read for their published status only, the sources' audio roles) and the actions of
// its seven tabs, each an edit of the coordinator followed by the after-edit step. Each callback holds the model
// weakly, and a number that is not finite reaches no edit.
//
// Main thread only.

#include "app/Editor/Inspector/EditorInspectorActions.h"
#include "app/Editor/Inspector/EditorInspectorState.h"

namespace App {

class EditorViewModel;

struct EditorInspectorBindings {
    static EditorInspectorState state(EditorViewModel& model);
    static EditorInspectorActions actions(EditorViewModel& model);
};

} // namespace App
