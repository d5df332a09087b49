#pragma once

// What each region of the editor window asks of its view model: one function per region returns the region's
// actions record with every callback ending in the view model's own action. Each callback holds the model weakly,
// so a callback that arrives after the window's model is gone does nothing. Tasks are started and left to run on
// the main thread's event loop; none of them reads disk or network on the main thread.
//
// Main thread only.

#include "app/Editor/Canvas/EditorCanvas.h"
#include "app/Editor/Captions/TranscriptPanel.h"
#include "app/Editor/Export/EditorExportPanel.h"
#include "app/Editor/Inspector/EditorInspectorActions.h"
#include "app/Editor/Inspector/EditorInspectorState.h"
#include "app/Editor/Media/LibraryPickerRecording.h"
#include "app/Editor/Media/LibraryPickerSheet.h"
#include "app/Editor/Share/SharePanel.h"
#include "app/Editor/Sound/MusicLibraryPanelState.h"
#include "app/Editor/Timeline/EditorTimelineActions.h"
#include "app/Editor/Timeline/EditorTimelineState.h"
#include "app/Editor/Window/EditorHeaderBar.h"
#include "app/Editor/Window/EditorToolRail.h"
#include "app/Editor/Window/EditorTransportBar.h"

#include <QCoroTask>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace App {

class EditorViewModel;
class MusicLibraryModel;

struct EditorViewBindings {
    // The states of the panels that draw parts of the model: the canvas, the inspector, whose voice clean-up and
    // caption queues are read for their published status only, and the timeline.
    static EditorCanvasState canvasState(const EditorViewModel& model);
    static EditorInspectorState inspectorState(EditorViewModel& model);
    static EditorTimelineState timelineState(const EditorViewModel& model, bool acceptsDrops);

    static EditorHeaderActions header(EditorViewModel& model);
    static EditorToolRailActions toolRail(EditorViewModel& model);
    static EditorCanvasActions canvas(EditorViewModel& model);
    static TranscriptPanelActions transcript(EditorViewModel& model);
    static EditorExportPanelActions exportPanel(EditorViewModel& model);
    static SharePanelActions sharePanel(EditorViewModel& model);
    static EditorInspectorActions inspector(EditorViewModel& model);
    static EditorTransportBar::Actions transport(EditorViewModel& model);
    static EditorTimelineActions timeline(EditorViewModel& model);
    static LibraryPickerActions libraryPicker(EditorViewModel& model);
    static MusicLibraryPanelActions musicLibrary(MusicLibraryModel& library);
    // The silent-microphone banner's close button.
    static std::function<void()> dismissMicBanner(EditorViewModel& model);
    // The recordings the picker offers: the current scope's library less this project's own recording, read off
    // the main thread. The root asks each time the sheet shows.
    static QCoro::Task<std::vector<LibraryPickerRecording>> libraryRecordings(EditorViewModel& model);
    // The root's own dismissals: the recording picker and the music sheet closed by any means ("Done", Escape, the
    // window), and the "That couldn't be added" and "Voiceover" alerts.
    static std::function<void()> closeLibraryPicker(EditorViewModel& model);
    static std::function<void()> dismissAddClipError(EditorViewModel& model);
    static std::function<void()> dismissEditorNotice(EditorViewModel& model);
    static std::function<void()> closeMusicLibrary(EditorViewModel& model);

    // The save panel the export asks for its destination, proposing a file name; none when cancelled. Tests
    // replace it.
    static std::function<std::optional<std::filesystem::path>(const std::string& proposedFileName)>
        chooseExportDestination;
};

} // namespace App
