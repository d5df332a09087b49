#pragma once

// What the canvas asks of its window's models: play or pause the preview, and reveal the original of a recording
// that did not open. Each callback holds its model weakly. Its state is made from the load phase, the playback and
// the failure (`EditorCanvasState::make`).
//
// Main thread only.

#include "app/Editor/Canvas/EditorCanvas.h"

namespace App {

class EditorPlaybackModel;

struct EditorCanvasBindings {
    // The failure notice's "Try again" stays without an action: reopening belongs to the window's opening flow.
    static EditorCanvasActions actions(EditorPlaybackModel& playback);
};

} // namespace App
