#pragma once

// Opening a project in the editor, without a window: the order in which a new coordinator is loaded, given its
// automatic zooms, its saved edit and its autosave. The editor's view model builds on what this leaves, and each
// later step relies on the earlier ones: the automatic zooms exist before the saved state replaces the timeline, and
// the autosave takes the restored state as already saved, so that opening a project writes nothing.
//
// Main thread only.

#include "Editor/Audio/VoiceoverTakes.h"
#include "Editor/Coordinator/EditorCoordinator.h"
#include "Editor/Media/EditorPlaybackComposition.h"
#include "Editor/Project/ProjectStore.h"
#include "Editor/Session/EditorAutosave.h"

#include <QCoroTask>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Editor {

// The editor's load phase: `analyzing` while a project is being opened (no automatic zooms are generated then),
// `ready` for a usable editor, `failed` for a window that only shows why the recording could not be opened.
enum class EditorLoadPhase { analyzing, ready, failed };

struct EditorOpening {
    struct Request {
        std::filesystem::path screenVideo;
        std::optional<std::string> projectId;
        // The drawn cursor's first look; absent leaves the coordinator's own.
        std::optional<bool> initialCursorVisible;
        std::optional<bool> initialHighlightClicks; // absent counts as false
    };

    std::unique_ptr<EditorCoordinator> coordinator;
    // Present when the project has an id and a store was given. Declared after the coordinator, so it goes first.
    std::unique_ptr<EditorAutosave> autosave;
    // The voiceover takes recovered on opening, with their messages (empty without an autosave).
    VoiceoverRecovery recovery;
    // What the preview plays, with the same edits and look as export.
    std::optional<EditorPlaybackComposition::Result> playback;
    // Without a preview: what failed to build it, in a sentence for the user, when that is not the recording (an
    // added clip or audio file, or the edit itself). Absent when the recording is what could not be read.
    std::optional<std::string> playbackFailure;
    // Without a coordinator: why the recording itself could not be opened, in a sentence for the user, where the
    // reason is one they can act on (its movie, or its camera's, is larger than the editor takes).
    std::optional<std::string> recordingFailure;
};

// The debounce of the editor's autosave.
inline constexpr std::chrono::milliseconds editorAutosaveDebounce{800};

// Loads the recording in a new coordinator, generates the automatic zooms with "balanced" from its pointer track,
// which a pool job reads, parses and turns into zooms (unless analyzing), and keeps the track for the preview;
// applies the cursor defaults the request carries; with a store and a project id it restores the project's saved
// editor state (read on the pool), attaches its autosave and recovers interrupted voiceover takes (their markers are
// deleted only once a save has written them); then it hands the coordinator to `edit` and builds the preview's
// player item. None for the failed phase, and when loading or generating throws or the preview fails on the recording
// itself (the error is dropped: the failed window shows its own text), except that a recording whose picture is too
// large gives an opening without a coordinator whose `recordingFailure` says so. A preview that fails on anything
// else gives an opening without playback whose `playbackFailure` names what failed.
QCoro::Task<std::optional<EditorOpening>> openEditor(EditorOpening::Request request, EditorLoadPhase phase,
                                                     std::optional<ProjectStore> store,
                                                     std::function<void(EditorCoordinator&)> edit = {});

} // namespace Editor
