#pragma once

// The editor's clip, selection and speed actions: split, delete, re-time, select and trim clips, switch automatic
// zooms, undo and redo, and mute the preview. Each action checks the view model's state and drives the coordinator,
// which makes every change of the timeline one undoable event; an edit then runs the view model's after-edit step, a
// change of selection only announces, so that the views read the coordinator's selection again. The view model never
// edits the timeline itself.
//
// "Ready" below means the view model's phase is `ready` and it has a coordinator; an action that needs it does
// nothing otherwise. Main thread only; every call is synchronous.

#include "Editor/Media/EditorTimelineData.h"
#include "Editor/TimelineEdits/TimelineEditState.h"
#include "app/Editor/Model/EditorValueTypes.h"

#include <QUuid>

#include <optional>
#include <string>

namespace Editor {
class EditorCoordinator;
}

namespace App {

class EditorViewModel;

struct EditorClipActions {
    // Splits the selection at the playhead when the coordinator can.
    static void splitAtPlayhead(EditorViewModel& model);

    // Whether `deleteSelected` would delete anything. A selection of video clips alone needs a clip left outside
    // it: the timeline never loses its last clip this way.
    static bool canDeleteSelected(const EditorViewModel& model);
    // With the transcript shown and words selected there, cuts those words instead; otherwise deletes the whole
    // selection as one edit and, when video clips went, puts the playhead at the earliest of their starts.
    static void deleteSelected(EditorViewModel& model);
    // The delete button's hover text.
    static std::string deleteSelectedHint(const EditorViewModel& model);

    // The selected voice or music clip's speed, else that of the video clip under the playhead.
    static std::optional<double> clipSpeedAtPlayhead(const EditorViewModel& model);
    static void setClipSpeed(EditorViewModel& model, double speed);
    // The next offered speed (1, 1.25, 1.5, 1.75, 2, then 1 again).
    static void cycleClipSpeed(EditorViewModel& model);

    // Selection; none of these is an edit. `at` seeks there first.
    static void selectAudioClip(EditorViewModel& model, const QUuid& id, std::optional<double> at);
    static void toggleSelection(EditorViewModel& model, const Editor::TimelineSelectedItem& item);
    static void selectClip(EditorViewModel& model, int index);
    static void selectClipAtOutputTime(EditorViewModel& model, double time);
    // Works in every phase.
    static void selectZoom(EditorViewModel& model, const QUuid& id);
    // Clears the transcript's selection and the timeline's selected zoom (Escape).
    static void deselect(EditorViewModel& model);
    static std::optional<Editor::EditorClip> selectedClip(const EditorViewModel& model);
    static std::optional<Editor::EditorAudioClip> selectedAudioClip(const EditorViewModel& model);

    // Why automatic zooms found nothing; none while analyzing or when they could read the pointer track.
    static std::optional<std::string> autoZoomProblemMessage(const EditorViewModel& model);
    static void setAutoZoomsOn(EditorViewModel& model, bool on);

    // The edit history's undo and redo (the header's buttons, Ctrl+Z and Ctrl+Shift+Z), each followed by the
    // after-edit step; nothing when there is nothing to undo or redo. The timeline's view keeps the zoom and scroll
    // the person set (kept in range), and the playhead, which the step may leave outside it, is brought into view.
    static void undo(EditorViewModel& model);
    static void redo(EditorViewModel& model);

    // A manual zoom at the playhead (the Z key, the tool rail's button); an edit only when the zoom was added.
    static bool addZoom(Editor::EditorCoordinator& coordinator, double playhead);

    // Mutes or unmutes the preview and the audio past the video's end; no edit.
    static void toggleMuted(EditorViewModel& model);
    // How the timeline marks a clip's sound.
    static EditorClipMute muteState(const EditorViewModel& model, const Editor::EditorClip& clip);
};

} // namespace App
