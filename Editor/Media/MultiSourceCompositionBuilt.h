#pragma once

// The whole edited timeline as one composition, when it uses more than the recording can play alone (added
// sources, the rows of voice and music, a clip's own sound, the muted clips row or captions): every source's video,
// sound and facecam on tracks of one composition, the video composition whose one instruction lets the frame
// compositor draw each output frame from the source that plays then, and the audio mix of every level.
//
// Tracks are made in this order: per source (the recording first, then the added sources as the plan first plays
// them) its video track, one track per audio track of its file, its facecam track; then one track per voice and
// music clip. A recording's one-channel track is its microphone, levelled by the clips' microphone settings and
// replaced by the cleaned voice where a clip asks for clean-up; its other tracks, and every track of an added
// video file, follow the clips' system-audio settings. Only tracks whose level ever differs from 1 get parameters.
//
// Each added source is drawn through an instruction of its own that sees only its own segments and zooms, and
// never the crop, which belongs to the recording's picture. The recording supplies the output size, the frame rate
// and the crop.
//
// `build` blocks on opening media: call it off the main thread, or await `make`, which runs it on the pool. Nothing
// is kept between calls.

#include "Editor/Look/VideoExportOptions.h"
#include "Editor/Media/MultiSourceComposition.h"
#include "Editor/Media/VideoComposition.h"
#include "Platform/media/composition/AudioMix.h"

#include <QCoroTask>

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace Editor::MultiSourceComposition {

struct Built {
    Platform::Composition composition;
    VideoComposition videoComposition;
    TimelineExportEditPlan plan; // of the whole timeline
    Size renderSize;
    // Every opened source, also one that got no track: keep them as long as the composition.
    std::vector<OpenedSource> sources;
    std::optional<Platform::AudioMix> audioMix; // none when nothing needs levelling
    // The audio files opened for the voice and music rows, then the cleaned voices of the sources' own sound.
    std::vector<std::shared_ptr<const Platform::Asset>> audioAssets;
};

// `includeAudio` false lays video and facecams only. `frameDuration` absent: one frame of the recording's nominal
// rate (at least 1 s for a rate below 1). `requireCleanedVoices`: a cleaned voice that is asked for and not ready
// fails the build instead of playing the uncleaned sound.
//
// A timeline that plays nothing builds tracks without media under one instruction of 0.001 s.
//
// Throws Failure for a missing or unreadable source, audio file or unfinished clean-up (see `openSources`,
// `insertAudioClips`); Platform::MediaError when a file cannot be read or an insertion is refused.
Built build(const std::filesystem::path& primaryURL, double primaryDuration, const TimelineEditSnapshot& edits,
            const VideoExportOptions& options, bool includeAudio, std::optional<Platform::MediaTime> frameDuration,
            bool requireCleanedVoices);
// The same, awaited on a pool thread.
QCoro::Task<Built> make(std::filesystem::path primaryURL, double primaryDuration, TimelineEditSnapshot edits,
                        VideoExportOptions options, bool includeAudio, std::optional<Platform::MediaTime> frameDuration,
                        bool requireCleanedVoices);

} // namespace Editor::MultiSourceComposition
