#pragma once

// The edit reducer, the one way a timeline state changes: it hands each event to its handler. Nothing is common to all
// events: no status is cleared first and no selection is pruned afterwards; each handler does what its edit needs.
// The handlers of the clips, the selection, the rows and the region parameters live in their own files; the few
// edits of whole documents, captions and ready-made zooms are in TimelineEditReducer.cpp.
//
// Runs on the caller's thread and changes only the state it is given.

#include "Editor/TimelineEdits/TimelineEditEvent.h"
#include "Editor/TimelineEdits/TimelineEditState.h"

#include <vector>

namespace Editor::TimelineEditReducer {

// Applies `event` to `state` in place and returns the work outside the state that the caller must do (only
// a request for automatic zoom generation yields any). Never fails: an edit that cannot be made leaves the
// snapshot as it was and, for most refusals, says why in `statusMessage`; the status text is never cleared
// first, so a successful edit that names no text keeps the previous one. An event that would store a number
// no document can hold (`TimelineEditEvent::storesOnlyUsableNumbers`) changes nothing at all.
std::vector<TimelineEditEffect> applying(TimelineEditState& state, const TimelineEditEvent& event);

} // namespace Editor::TimelineEditReducer
