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
// Blocks on decoding; one thread at a time.

#include "Platform/media/composition/AudioMix.h"
#include "Platform/media/composition/Composition.h"

#include <cstdint>
#include <memory>
#include <optional>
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

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace Platform
