#pragma once

// The facecam's looks over the recording's timeline. Camera clips are spans of the recording (0 to its length,
// passed to every operation as `duration`), each with a full set of facecam settings; a stretch whose settings are
// disabled shows no facecam. The `fallback` is the look the recording has without camera clips.
//
// Stored clips are taken as written; every reader resolves them first: spans held into the duration and at least
// min(duration, 0.1 s) long, settings clamped, sorted by start, and with no clip at all one whole-length clip of
// the fallback. A deleted camera clip is never removed: its span keeps its place with the facecam turned off.
//
// The queries are pure and safe from the compositor's threads on a snapshot they hold; the handlers mutate the
// edit state on the main thread and report with the texts below.

#include "Editor/Look/FacecamSettings.h"
#include "Editor/Timeline/TimelineEnums.h"
#include "Editor/TimelineEdits/TimelineEditState.h"

#include <QUuid>

#include <optional>
#include <string>
#include <vector>

namespace Editor::TimelineCameraClips {

inline const std::string recordWithCamera = "Record with camera before splitting camera settings.";
inline const std::string playheadOutsideClip = "Move the playhead inside the camera clip before splitting.";
inline const std::string updatedSettings = "Updated camera settings.";
inline const std::string mergedClips = "Merged camera clips.";
inline const std::string openVideoFirst = "Open a video before deleting a camera clip.";
inline const std::string onlyClip = "Cannot delete the only camera clip.";
inline const std::string clipGone = "Selected camera clip is no longer available.";
inline const std::string alreadyDeleted = "Camera clip is already deleted.";
inline const std::string deletedClip = "Deleted camera clip.";

// The stored clips resolved as described above; each call without stored clips makes a new id for the fallback
// clip. Empty for a duration that is not finite or not above 0.
std::vector<TimelineCameraClip> resolvedCameraClips(const TimelineEditSnapshot& edits, double duration,
                                                    const std::optional<FacecamSettings>& fallback);
// The clamped settings in force at a source time of the recording (the last clip holding it; the last clip also
// covers the duration itself), or none where the facecam is off or no clip holds the time.
std::optional<FacecamSettings> activeCameraSettings(const TimelineEditSnapshot& edits, double time, double duration,
                                                    const std::optional<FacecamSettings>& fallback);
// Puts every video clip back in the bubble layout; nothing changes when none is hidden or full screen.
void clearCameraLayouts(TimelineEditSnapshot& edits, double duration);

// Event handlers. `ensureCameraClips` is silent; the others set the texts above or "Split camera at M:SS." /
// "There is already a camera split at M:SS.". A refusal leaves the camera clips unchanged.
void ensureCameraClips(TimelineEditState& state, double duration, const std::optional<FacecamSettings>& fallback);
void splitCameraClip(TimelineEditState& state, double time, double duration,
                     const std::optional<FacecamSettings>& fallback);
void updateCameraClipSettings(TimelineEditState& state, const QUuid& id, const FacecamSettings& settings);
// Silent when the id names no clip or there is no neighbour in the direction.
void mergeCameraClip(TimelineEditState& state, const QUuid& id, TimelineCameraMergeDirection direction);
void deleteCameraClip(TimelineEditState& state, const QUuid& id, double duration,
                      const std::optional<FacecamSettings>& fallback);

} // namespace Editor::TimelineCameraClips
