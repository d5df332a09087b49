#pragma once

// The edits of the video clips: split, delete, cut a range, trim, re-speed, add, move, change a clip's sound or
// camera layout, and put a cut stretch back.
//
// Each works on the current clip list (the snapshot's `clipList`, or the clips its legacy fields give over the
// recording's duration) through the pure operations of TimelineClipList, stores the result with `setClips`,
// drops selected clips that no longer exist, and moves the voice row where output time was removed or put back:
// the voice row is positioned in output time, while zooms, annotations, camera clips and transcripts are in
// source time and stay where they are. The music row never moves with the clips.
//
// An edit that cannot be made leaves the state as it was apart from the status text, when it names one. A
// `duration` is the recording's length in seconds; one that is not finite and above 0 is not usable.

#include "Editor/TimelineEdits/TimelineEditState.h"

#include <QUuid>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Editor::TimelineClipEdits {

using ClipTransform = std::function<std::optional<std::vector<TimelineClip>>(const std::vector<TimelineClip>&)>;

bool isUsableDuration(double duration);
// Empties `selectedClipID` and removes `.clip` items of the additional selection that name no clip of the list.
void pruneClipSelection(TimelineEditState& state, const std::vector<TimelineClip>& clips);

// The generic clip edit: applies the transform to the current clip list and stores its result. Without a result
// the refusal text, when given, becomes the status. Whether the list was replaced.
bool editClips(TimelineEditState& state, double duration, const std::optional<std::string>& refused,
               const ClipTransform& transform);

void splitClip(TimelineEditState& state, double outputTime, double duration);
// Deletes the clips and cuts their output spans out of the voice row; refused when nothing would be left.
void deleteClips(TimelineEditState& state, const std::set<QUuid>& ids, double duration);
// As `deleteClips` with one id; the clip is no longer selected afterwards, even when the deletion was refused.
void deleteClip(TimelineEditState& state, const QUuid& id, double duration);
// Cuts an output range (ends in either order) out of the clips and the voice row.
void deleteOutputRange(TimelineEditState& state, double start, double end, double duration);
void trimClip(TimelineEditState& state, const QUuid& id, bool leadingEdge, double outputTime, double duration);
// The voice row keeps its output times while the clips after the changed one shift.
void setClipSpeed(TimelineEditState& state, const QUuid& id, double speed, double duration);
// Inserts a clip of another source (index held within the list, absent for the end) with its zooms, adds the
// source when new, selects the clip and reports "Added <name>.".
void addClip(TimelineEditState& state, const TimelineClip& clip, const TimelineSource& source,
             const std::vector<TimelineZoomRegion>& zooms, double duration, std::optional<int64_t> index);
void moveClip(TimelineEditState& state, const QUuid& id, int64_t toIndex, double duration);
// Volumes held within 0…1; a sound equal to the default is stored as absent. Unknown ids are ignored.
void setClipSounds(TimelineEditState& state, const std::map<QUuid, TimelineRecordingSound>& sounds, double duration);
void setClipCameraLayout(TimelineEditState& state, const QUuid& id, TimelineCameraLayout layout, double duration);
// Puts back the removed source-time span lo…hi of a source (absent for the recording) whose length is `limit`: the
// whole gap between the neighbouring clips of that source is filled (or the clip runs to the source's start or
// end), and the same output time is opened in the voice row. A span that is not lo < hi changes nothing.
void restoreVideoGap(TimelineEditState& state, const std::optional<std::string>& source, double lo, double hi,
                     double limit, double duration);

} // namespace Editor::TimelineClipEdits
