#pragma once

// The edit-state steps built on the audio row algebra (TimelineAudioTrack.h): applying a row operation with its
// refusal text, cutting output time out of the voice row when the video loses it, and putting back a stretch of
// a voice take together with the video cut that removed it.
//
// Each mutates the state in place on the main thread (the reducer's thread); none throws. A stored row is always
// followed by dropping the selected audio clip when neither row holds it any more.

#include "Editor/Timeline/TimelineAudioTrack.h"
#include "Editor/Timeline/TimelineEnums.h"
#include "Editor/Timeline/TimelineSpan.h"
#include "Editor/TimelineEdits/TimelineEditState.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Editor::TimelineAudioEdits {

// The refusal the reducer passes with an audio trim.
inline const std::string trimRefusal = "That clip can't be trimmed further.";

inline const std::string wordsAlreadyPlay = "Those words already play.";
inline const std::string voiceNoLongerMeets = "It can't be put back exactly any more. Use ⌘Z to undo the cut.";
inline const std::string videoNoLongerMatches =
    "The video was cut here too. It can't be put back exactly any more. Use ⌘Z to undo the cut.";
inline const std::string restored = "Restored.";

using RowEdit = std::function<std::optional<TimelineAudioTrack::Row>(const TimelineAudioTrack::Row&)>;

// Applies a row operation to the voice row or the music row. With a result the row is stored; without one the
// status becomes `refused` when given, and nothing else changes.
void editAudio(TimelineEditState& state, TimelineAudioRow row, const std::optional<std::string>& refused,
               const RowEdit& edit);

// Cuts output ranges (start, end) out of the voice row, the latest first so that no cut shifts another. The
// music row stays where it is. No status text.
void rippleVoiceRow(TimelineEditState& state, std::vector<TimelineSpan> removing);

// Puts back the stretch [lo, hi] of the voice source's own time that a video cut removed from both the video and
// the voice row, rejoining the video clips and the voice pieces on either side. Sets one of the four texts above;
// a `duration` (the recording's length) that is not finite or not above 0 does nothing at all.
void restoreVoiceGap(TimelineEditState& state, const std::string& source, double lo, double hi, double duration);

} // namespace Editor::TimelineAudioEdits
