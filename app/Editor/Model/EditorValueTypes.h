#pragma once

// The small values the editor's view model publishes to its views, and the pure rule of where a dragged clip lands.
// Plain values, used on the main thread.

#include "Editor/Look/VideoExportOptions.h"
#include "Editor/Media/EditorTimelineData.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace App {

// Whether a recording's microphone picked up sound.
enum class MicAudioStatus { audible, silent };

enum class EditorInspectorTab { zoom, background, cursor, facecam, crop, sound, captions };
// "zoom", "background", …; none for any other text.
std::optional<EditorInspectorTab> editorInspectorTab(const std::string& raw);
std::string rawValue(EditorInspectorTab tab);

struct EditorExportPhase {
    enum class Kind { rendering, done, failed, idle };
    Kind kind = Kind::idle;
    double progress = 0;                                                       // rendering
    std::filesystem::path url;                                                 // done
    Editor::EditorExportQuality quality = Editor::EditorExportQuality::source; // done
    std::string message;                                                       // failed
    bool cancelling = false; // rendering: a cancel was asked for and the run has not ended yet

    bool operator==(const EditorExportPhase&) const = default;
};

// The place (0-based) the clip with index `moving` takes in the clip order when dragged `by` seconds (positive to
// the right): it passes a neighbour once its leading edge (moving left) or trailing edge (moving right) is strictly
// past that neighbour's middle. Before and after go by the clips' indexes, not their order in the list. An index
// that is not in the list comes back unchanged.
int moveTarget(const std::vector<Editor::EditorClip>& clips, int moving, double by);

} // namespace App
