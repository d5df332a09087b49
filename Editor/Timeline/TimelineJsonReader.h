#pragma once

// Reading the timeline's JSON form: the "timelineEdits" object of a project's editor state.
//
// Every key of the snapshot object is optional; `null` counts as absent everywhere; keys no reader names are
// ignored. Element objects are strict where a field has no default (a missing key, a wrong JSON type, an id that
// is not a UUID, an enumeration text that names no case, a non-whole integer) and such a fault fails the whole
// snapshot: nothing partial is returned. The one lenient list is "mutedRows", whose unknown texts are skipped.
// Reading normalizes: the audio rows are put in order without overlaps and the muted rows sorted, so writing
// what was read and reading it again gives the same snapshot.

#include "Editor/Timeline/TimelineEditSnapshot.h"
#include "Platform/foundation/Json.h"

namespace Editor::TimelineJson {

// Each throws Platform::JsonError with the key path of the first fault.
TimelineEditSnapshot readSnapshot(const Platform::JsonReader& reader);
TimelineSpan readSpan(const Platform::JsonReader& reader);
TimelineZoomRegion readZoomRegion(const Platform::JsonReader& reader);
TimelineTrimRegion readTrimRegion(const Platform::JsonReader& reader);
TimelineAnnotationRegion readAnnotationRegion(const Platform::JsonReader& reader);
TimelineCameraClip readCameraClip(const Platform::JsonReader& reader);
TimelineClip readClip(const Platform::JsonReader& reader);
TimelineSource readSource(const Platform::JsonReader& reader);
TimelineAudioSource readAudioSource(const Platform::JsonReader& reader);
TimelineRecordingSound readSound(const Platform::JsonReader& reader);
TimelineAudioClip readAudioClip(const Platform::JsonReader& reader);

} // namespace Editor::TimelineJson
