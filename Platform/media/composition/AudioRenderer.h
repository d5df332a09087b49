#pragma once

// The mixed sound of a composition: every audio track's segments decoded, played at their rate, levelled by the
// audio mix and summed, as interleaved stereo float at 48 kHz for any stretch of the output.
//
// A segment whose target length differs from its source length keeps its pitch (sped up or slowed down through
// AudioTempo); it fills exactly its target length, with silence where its source runs out. Empty stretches are
// silent. The sum is not limited: levels above 1 are the caller's to handle.
//
// Like VideoFrameSource it is built for walks: rendering the stretch that follows the last one continues each
// segment's decoder and tempo filter, so a walk decodes every packet once and joins without a seam; a jump starts
// the segments it lands in afresh. Only the segments of the last stretch keep a reader, so memory stays flat.
//
// A source that cannot be read whole plays what could be read and silence for the rest. Where a read error ended a
// source while its segment still wanted sound, `cutShort` says so, for a caller that must not hand the sound on as
// whole.
//
// Blocks on decoding; one thread at a time.

#include "Platform/media/composition/AudioMix.h"
#include "Platform/media/composition/Composition.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Platform {

class AudioRenderer {
public:
    static constexpr int sampleRate = 48000;
    static constexpr int channels = 2;

    AudioRenderer(Composition composition, std::optional<AudioMix> mix);
    ~AudioRenderer();
    AudioRenderer(const AudioRenderer&) = delete;
    AudioRenderer& operator=(const AudioRenderer&) = delete;

    // `frameCount` frames from output frame `startFrame` (frame n plays at n / 48000 s). A source that cannot be
    // read is silent. Throws MediaError when a tempo filter fails.
    std::vector<float> render(std::int64_t startFrame, int frameCount);

    // The first source a read error ended while its segment still wanted sound (more than its length's rounding),
    // in what was rendered so far, and the error: silence stands for the rest. None while every source gave its
    // segments all they asked for.
    struct CutShort {
        std::filesystem::path file;
        std::string fault;
    };
    const std::optional<CutShort>& cutShort() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace Platform
