#pragma once

// The small values the editor's view model publishes to its views, and the pure rule of where a dragged clip lands.
// Plain values, used on the main thread.

#include "Editor/Look/VideoExportOptions.h"
#include "Editor/Media/EditorTimelineData.h"

#include <chrono>
#include <cstdint>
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

// Why a window's recording could not be opened.
struct EditorLoadFailure {
    std::string title;
    std::string detail;
    std::string originalPath;
    bool operator==(const EditorLoadFailure&) const = default;
};

// The row an audio import goes to.
enum class EditorAudioRow { voice, music };

// The voiceover recorder delivers one level sample every 10 ms.
inline constexpr double editorTakeLevelsPerSecond = 100;

// A voiceover take being recorded.
struct EditorLiveTake {
    double start = 0;
    double duration = 0;
    std::vector<double> levels;    // bar heights 0 … 1
    std::vector<double> rawLevels; // as the recorder delivered them
    bool operator==(const EditorLiveTake&) const = default;
    // The highest level between two timeline times (in either order), each clamped to the take's buckets;
    // 0 without levels.
    double peak(double from, double to) const;
};

// What an editor window opens: the recording and, for a stored project, its id.
struct EditorWindowOpening {
    std::filesystem::path screenVideo;
    std::string sourceName;
    std::optional<std::string> projectId;
    std::optional<bool> initialCursorVisible;
    std::optional<bool> initialHighlightClicks;
    std::optional<std::int64_t> sourceByteSize;
    bool hasFacecam = false;
};

// How the timeline marks one video clip's sound.
struct EditorClipMute {
    enum class Kind { none, all, partly };
    Kind kind = Kind::none;
    std::string label; // partly: "Mic off" or "System audio off"
    bool operator==(const EditorClipMute&) const = default;
};

// What the inspector's sound tab edits: one video clip's recording sound, a voice clip, a music clip, several clips,
// or nothing.
struct EditorSoundTarget {
    enum class Kind { video, voice, music, several, none };
    Kind kind = Kind::none;
    std::optional<Editor::EditorClip> clip;           // video
    std::optional<Editor::EditorAudioClip> audioClip; // voice, music
    int count = 0;                                    // several
    bool operator==(const EditorSoundTarget&) const = default;
};

// A recording of the project library that can be added as a clip.
struct EditorLibraryRecording {
    std::string id;
    std::string title;
    std::optional<std::chrono::system_clock::time_point> createdAt;
    std::filesystem::path video;
    std::optional<std::filesystem::path> facecam;
    std::optional<std::int64_t> facecamOffsetMs;
    std::optional<std::filesystem::path> cursor;
    bool operator==(const EditorLibraryRecording&) const = default;
};

// The place (0-based) the clip with index `moving` takes in the clip order when dragged `by` seconds (positive to
// the right): it passes a neighbour once its leading edge (moving left) or trailing edge (moving right) is strictly
// past that neighbour's middle. Before and after go by the clips' indexes, not their order in the list. An index
// that is not in the list comes back unchanged.
int moveTarget(const std::vector<Editor::EditorClip>& clips, int moving, double by);

} // namespace App
