#pragma once

// Writing the timeline's JSON form. The legacy keys are always written; a clip list is written under "clips"
// only when the legacy keys cannot say the same (see `writeSnapshot`). Optional fields are left out when absent,
// never written as null; ids are upper-case. Key order does not matter: the project store sorts keys.

#include "Editor/Timeline/TimelineEditSnapshot.h"
#include "Platform/foundation/Json.h"

namespace Editor::TimelineJson {

// The legacy choice: without a clip list the legacy fields are written as held; with a clip list stored against a
// positive duration and expressible in legacy form, its legacy form is written instead of the clips (the
// snapshot's own legacy fields are then not written); otherwise the clips, with empty legacy keys.
Platform::json writeSnapshot(const TimelineEditSnapshot& snapshot);

Platform::json write(const TimelineSpan& span);
Platform::json write(const TimelineZoomRegion& region);
Platform::json write(const TimelineTrimRegion& region);
Platform::json write(const TimelineAnnotationRegion& region);
Platform::json write(const TimelineCameraClip& clip);
Platform::json write(const TimelineClip& clip);
Platform::json write(const TimelineSource& source);
Platform::json write(const TimelineAudioSource& source);
Platform::json write(const TimelineRecordingSound& sound);
Platform::json write(const TimelineAudioClip& clip);

} // namespace Editor::TimelineJson
