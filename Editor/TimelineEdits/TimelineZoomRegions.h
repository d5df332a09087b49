#pragma once

// Adding a region at the playhead, replacing the recording's automatic zooms with a freshly generated set, and
// switching automatic zooms off and on; plus the per-source view of a snapshot that composes an added source.
//
// While automatic zooms are off they wait in `hiddenAutoZooms`, so switching them on brings back the same zooms.
// After a replacement and after switching on, `zoomRegions` is sorted by start (stable); elsewhere it keeps
// insertion order. The handlers mutate the edit state on the main thread and report with the texts below.

#include "Editor/Timeline/TimelineEnums.h"
#include "Editor/TimelineEdits/TimelineEditState.h"

#include <optional>
#include <string>
#include <vector>

namespace Editor::TimelineZoomRegions {

inline const std::string openVideoFirst = "Open a video before adding timeline edits.";
inline const std::string useClipSplitting = "Use clip splitting instead of trim sections.";
inline const std::string annotationsUnavailable = "Annotations are currently unavailable.";
inline const std::string zoomOnZoom = "Cannot place zoom on top of another zoom.";
inline const std::string noClicksFound = "No clicks found. Add a manual zoom with Z.";

// Adds a manual `balanced` zoom of depth 1.75 centred on the frame over min(1 s, duration) from the playhead
// (pulled back so that it is at least min(0.1 s, duration) long inside the recording), selects it and reports
// "Added zoom at M:SS.". Refused when it would overlap a zoom of the recording. Trim and annotation kinds add nothing
// and clear the selection.
void add(TimelineEditState& state, TimelineRegionKind kind, double currentTime, double duration);
// Replaces the recording's automatic zooms (visible or hidden) with the generated ones, which become visible even
// while automatic zooms are off; manual zooms and added sources' zooms stay. Clears the selection and reports
// "Generated N automatic zoom(s)." or, for none, `noClicksFound`.
void replaceAutoZooms(TimelineEditState& state, std::vector<TimelineZoomRegion> zooms);
// Moves every automatic zoom (of any source) into `hiddenAutoZooms` or back; nothing when already so.
void setAutoZoomsOff(TimelineEditSnapshot& edits, bool off);
// A copy holding only the zooms of one source (absent for the recording); for an added source its annotations
// and camera clips are dropped too, as they belong to the recording.
TimelineEditSnapshot zooms(const TimelineEditSnapshot& edits, const std::optional<std::string>& source);

} // namespace Editor::TimelineZoomRegions
