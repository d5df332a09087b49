#pragma once

// The edits of the voice row and the music row that the reducer makes itself: placing new clips, deleting,
// trimming, moving and re-speeding a clip, cutting a range, the volume, mute and voice clean-up of clips, and
// replacing the music row. The volume and mute of a music clip apply to every clip of the same song.
//
// An edit of an id that neither row holds changes nothing; an edit that changes nothing keeps the status text.
// Whenever a row is stored, a selected audio clip that no row holds any more is no longer selected.

#include "Editor/TimelineEdits/TimelineEditState.h"

#include <QUuid>

#include <string>
#include <vector>

namespace Editor::TimelineRowEdits {

// Adds the source when new, places the clip on the voice row (slid right past any clip it would overlap), selects
// it and reports "Added <name>.".
void addAudioClip(TimelineEditState& state, const TimelineAudioClip& clip, const TimelineAudioSource& source);
void deleteAudioClip(TimelineEditState& state, const QUuid& id);
void deleteAudioRange(TimelineEditState& state, double start, double end);
void trimAudioClip(TimelineEditState& state, const QUuid& id, bool leadingEdge, double time);
void moveAudioClip(TimelineEditState& state, const QUuid& id, double toStart);
void setAudioClipSpeed(TimelineEditState& state, const QUuid& id, double speed);
void setAudioClipVolume(TimelineEditState& state, const QUuid& id, double volume);
void setAudioClipMuted(TimelineEditState& state, const QUuid& id, bool muted);
// Clean-up is stored as true or absent, never false.
void setAudioClipCleanup(TimelineEditState& state, const QUuid& id, bool on);
// One volume (held within 0…1), mute and clean-up for every clip of the voice row.
void setAllVoiceClips(TimelineEditState& state, double volume, bool muted, bool cleanup);

// Places the clips of one song on the music row in order, each as `TimelineAudioTrack::placing` places it (clips that
// follow each other past the row's end in one pass), selects the first and reports "Added <name> to the music row.";
// an empty list changes nothing.
void addMusicClips(TimelineEditState& state, const std::vector<TimelineAudioClip>& clips,
                   const TimelineAudioSource& source);
void deleteMusicRange(TimelineEditState& state, double start, double end);
// Stores the normalized clips and shows `status`, unless they are the row already (then nothing changes).
void replaceMusicRow(TimelineEditState& state, const std::vector<TimelineAudioClip>& clips, const std::string& status);

} // namespace Editor::TimelineRowEdits
