#pragma once

// What the window's own bars ask of its view model: the header (undo, redo, save to file, share), the tool rail
// (the transcript's switch, split, add a zoom), the transport bar (play, mute, the clip's speed, delete), the
// silent-microphone banner's close button and the "Voiceover" alert's dismissal. Every callback ends in the model's
// own action and holds the model weakly, so one that arrives after the window's model is gone does nothing.
//
// The other regions are bound beside the feature they serve: the canvas (EditorCanvasBindings), the transcript
// (TranscriptPanelBindings), the timeline (EditorTimelineBindings, with EditorMediaBindings for its ways to add
// media), the inspector (EditorInspectorBindings), the export and share panels (EditorExportBindings,
// SharePanelBindings). These three bars are the window's, so their bindings are too.
//
// Main thread only.

#include "app/Editor/Window/EditorHeaderBar.h"
#include "app/Editor/Window/EditorToolRail.h"
#include "app/Editor/Window/EditorTransportBar.h"

#include <functional>

namespace App {

class EditorViewModel;

struct EditorViewBindings {
    static EditorHeaderActions header(EditorViewModel& model);
    static EditorToolRailActions toolRail(EditorViewModel& model);
    static EditorTransportBar::Actions transport(EditorViewModel& model);
    // The silent-microphone banner's close button.
    static std::function<void()> dismissMicBanner(EditorViewModel& model);
    // The "Voiceover" alert closed by any means.
    static std::function<void()> dismissEditorNotice(EditorViewModel& model);
};

} // namespace App
