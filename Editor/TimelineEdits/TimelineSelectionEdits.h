#pragma once

// The two edits that act on everything selected at once: splitting every selected clip, zoom and audio clip at
// the playhead, and deleting the selected items (or the selected annotation or camera clip).
//
// Clips and audio clips are split at the output time; a zoom, which lives in its source's time, is split at the
// source time that the clip under the playhead shows there, and only when that clip plays the zoom's source.
// Neither edit moves the voice row except through the clips that a delete removes.

#include "Editor/TimelineEdits/TimelineEditState.h"

#include <optional>

namespace Editor::TimelineSelectionEdits {

// Splits each selected item under the time; the selection moves to the right-hand pieces and the status names
// the time. When nothing splits: "Select a clip under the playhead to split it." and the selection stays.
void splitSelected(TimelineEditState& state, double outputTime, double duration);

// Deletes the selected items and clears the selection; clips only when a duration is given. With no item
// selected, deletes the selected camera clip (duration given) or, first of all, a selected annotation. The status
// confirms what was deleted ("Deleted zoom.", "Deleted 2 items.") and is left alone when nothing was.
void deleteSelection(TimelineEditState& state, std::optional<double> duration);

// Empties `selectedAudioClipID` when neither audio row holds that clip any more.
void pruneSelectedAudioClip(TimelineEditState& state);

} // namespace Editor::TimelineSelectionEdits
