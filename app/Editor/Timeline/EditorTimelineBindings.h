#pragma once

// What the timeline asks of its window's models: its state (the edit, the playhead, the view's zoom and scroll, the
// sound, the imports' placeholders) and the actions of its gestures: the playhead and the selection, the clip, zoom
// and audio edits (each one undo step followed by the after-edit step), and the view's scroll, zoom and pointer. The
// ways to add media (drops, the add menus) are bound beside the imports they start (EditorMediaBindings). Each
// callback holds its model weakly, and a number that is not finite reaches no edit.
//
// Main thread only.

#include "app/Editor/Timeline/EditorTimelineActions.h"
#include "app/Editor/Timeline/EditorTimelineState.h"

namespace App {

class EditorViewModel;

struct EditorTimelineBindings {
    // `acceptsDrops`: false in the still render.
    static EditorTimelineState state(const EditorViewModel& model, bool acceptsDrops);
    static EditorTimelineActions actions(EditorViewModel& model);
};

} // namespace App
