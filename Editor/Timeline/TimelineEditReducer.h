#pragma once

// The edit reducer behind `TimelineEditState::applying`: it hands each event to its handler. Nothing is common to all
// events: no status is cleared first and no selection is pruned afterwards; each handler does what its edit needs.
// The handlers of the clips, the selection, the rows and the region parameters live in their own files; the few
// edits of whole documents, captions and ready-made zooms are in TimelineEditReducer.cpp.
//
// Runs on the caller's thread and changes only the state it is given.

#include "Editor/Timeline/TimelineEditEvent.h"
#include "Editor/Timeline/TimelineEditState.h"

#include <vector>

namespace Editor::TimelineEditReducer {

// Applies `event` to `state` in place, as `TimelineEditState::applying` promises.
std::vector<TimelineEditEffect> applying(TimelineEditState& state, const TimelineEditEvent& event);

} // namespace Editor::TimelineEditReducer
