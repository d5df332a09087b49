#include "app/UI/Editor/EditorViewBindings.h"

#include "app/UI/Editor/EditorViewModel.h"
#include "app/UI/Editor/MusicLibraryModel.h"

namespace App {

std::function<std::optional<std::filesystem::path>(const std::string&)> EditorViewBindings::chooseExportDestination;

EditorHeaderActions EditorViewBindings::header(EditorViewModel&) { return {}; }
EditorToolRailActions EditorViewBindings::toolRail(EditorViewModel&) { return {}; }
EditorCanvasActions EditorViewBindings::canvas(EditorViewModel&) { return {}; }
TranscriptPanelActions EditorViewBindings::transcript(EditorViewModel&) { return {}; }
EditorExportPanelActions EditorViewBindings::exportPanel(EditorViewModel&) { return {}; }
SharePanelActions EditorViewBindings::sharePanel(EditorViewModel&) { return {}; }
EditorInspectorActions EditorViewBindings::inspector(EditorViewModel&) { return {}; }
EditorTransportBar::Actions EditorViewBindings::transport(EditorViewModel&) { return {}; }
EditorTimelineActions EditorViewBindings::timeline(EditorViewModel&) { return {}; }
LibraryPickerActions EditorViewBindings::libraryPicker(EditorViewModel&) { return {}; }
MusicLibraryPanelActions EditorViewBindings::musicLibrary(MusicLibraryModel& library) {
    return MusicLibraryPanelActions::over(library);
}
std::function<void()> EditorViewBindings::dismissMicBanner(EditorViewModel&) { return {}; }

} // namespace App
