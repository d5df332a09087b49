#pragma once

// What the editor's preview plays for a timeline. A timeline that uses more than the recording can play alone goes
// through the multi-source build (never requiring cleaned voices: a voice whose clean-up is not ready plays
// uncleaned); any other is the recording cut and sped up along the plan, with its facecam, and a frame compositor
// only where the look needs one, so a plain look shows the recording's own frames unchanged. The one-source build
// sets no audio mix.
//
// The `compose…` functions block on opening media: call them off the main thread, or await `make`. Nothing is kept
// between calls; the caller replaces its previous item with the new one.

#include "Editor/CursorTelemetry/CursorTelemetryTrack.h"
#include "Editor/Look/VideoExportOptions.h"
#include "Editor/Media/VideoComposition.h"
#include "Editor/Timeline/TimelineEditSnapshot.h"
#include "Platform/media/composition/AudioMix.h"
#include "Platform/media/composition/Composition.h"
#include "Platform/media/player/PlayerItem.h"

#include <QCoroTask>

#include <filesystem>
#include <optional>

namespace Editor::EditorPlaybackComposition {

enum class BuildKind { multiSource, oneSource };

// The multi-source build for added sources, audio or music clips, a clip's own sound, the muted clips row or
// captions on; the one-source build otherwise.
BuildKind buildKind(const TimelineEditSnapshot& edits);

// Whether a look draws the pointer over the recording: shown, with a track that has samples. A picture that does is
// drawn by the frame compositor, in the preview and in an export alike, so both show the same pointer and the same
// rings at its clicks.
bool drawsPointer(const VideoExportOptions& options, const std::optional<CursorTelemetryTrack>& cursorTrack);

// Whether a one-source preview shows the recording's frames as they are: a transparent background with no margin,
// corners, shadow, blur or inset; no zoom region; no pointer drawn (hidden, or no track with samples); no crop (a
// selection within 0.0001 of the whole frame counts as none); no facecam.
bool isPlainLook(const VideoExportOptions& options, const TimelineEditSnapshot& edits,
                 const std::optional<CursorTelemetryTrack>& cursorTrack, bool hasFacecam);

struct Composed {
    Platform::Composition composition;
    std::optional<VideoComposition> videoComposition; // none: the composition's first video track as it is
    std::optional<Platform::AudioMix> audioMix;       // the multi-source build's, when it made one
    double outputDuration = 0;                        // seconds
};

// The recording alone: its video tracks, then (with `includeAudio`) its audio tracks, each with every segment of
// the plan that overlaps its media, then the facecam track; the first video track is the one drawn. Throws
// Platform::MediaError when the recording or the facecam movie cannot be read or an insertion is refused.
Composed composeOneSource(const std::filesystem::path& sourceURL, double sourceDuration,
                          const TimelineEditSnapshot& edits, const VideoExportOptions& options, bool includeAudio);

// The build `buildKind` picks; the multi-source build's errors pass through unchanged.
Composed compose(const std::filesystem::path& sourceURL, double sourceDuration, const TimelineEditSnapshot& edits,
                 const VideoExportOptions& options, bool includeAudio);

struct Result {
    // Plays the composition with its video composition's pictures (or the recording's own frames), the audio mix,
    // sound that keeps its pitch at any rate, and ends at the output duration.
    Platform::PlayerItem item;
    Platform::Composition composition;
    std::optional<VideoComposition> videoComposition;
    double outputDuration = 0;
};

// The player item of a composed timeline.
Result playerItem(Composed composed);

// `compose` on a pool thread, then the item; errors pass through unchanged.
QCoro::Task<Result> make(std::filesystem::path sourceURL, double sourceDuration, TimelineEditSnapshot edits,
                         VideoExportOptions options, bool includeAudio);

} // namespace Editor::EditorPlaybackComposition
