#pragma once

// The voice and music rows laid onto a composition: every voiceover take, added audio file and music clip on a
// composition track of its own, and the audio mix that levels each one (its gain, its row's mute, and for music
// the fades of the run it belongs to). A voice clip with clean-up on plays its source's cleaned voice when there is
// one. The recording's own sound and the sound of added video clips are laid by the multi-source build, which
// calls this after them; the editor also calls it on an empty composition to play the two rows alone.
//
// Source ids and extensions come from the document and go through ProjectSourceFiles, so an id that could name a
// file outside the recording's folder makes its audio missing. Blocks on opening files: call it off the main
// thread. Keeps nothing between calls.

#include "Editor/Media/MultiSourceComposition.h"
#include "Editor/Timeline/TimelineEnums.h"
#include "Editor/Timeline/TimelineSources.h"
#include "Platform/media/composition/AudioMix.h"
#include "Platform/media/composition/Composition.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace Editor::MultiSourceComposition {

// Volume changes of audio clips are placed at this timescale.
inline constexpr int32_t audioClipTimescale = 48000;

struct AudioClipsMix {
    // One input parameters per laid clip, in the order laid; none when no clip was laid.
    std::optional<Platform::AudioMix> mix;
    // Every audio file opened, then every cleaned copy in use: keep them as long as the composition.
    std::vector<std::shared_ptr<const Platform::Asset>> assets;
};

// Lays `clips` (the voice row) and then `music` (the music row), each clip cut at `videoEnd` output seconds, onto
// new audio tracks of `into`. Clips lasting 0.001 s or less after the cut, or whose wanted range overlaps their
// file's sound by 0.001 s or less, are skipped without looking further. Throws Failure: missingAudioFile (named by
// the clip's source id when `sources` lacks it, else by its display name), unreadableAudio, or voiceNotCleaned when
// `requireCleaned` and a voice clip's cleaned copy is not usable; Platform::MediaError when a file cannot be read or
// an insertion is refused. Tracks added before a failure stay in `into`.
AudioClipsMix insertAudioClips(const std::vector<TimelineAudioClip>& clips, const std::vector<TimelineAudioClip>& music,
                               const std::vector<TimelineAudioSource>& sources, const std::filesystem::path& primaryURL,
                               double videoEnd, const std::vector<TimelineMuteRow>& mutedRows, bool requireCleaned,
                               Platform::Composition& into);

} // namespace Editor::MultiSourceComposition
