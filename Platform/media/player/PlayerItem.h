#pragma once

// What a Player plays: a composition with its optional audio mix, how long it plays, how sound keeps its pitch
// when the player's rate is not 1, and where its pictures come from.
//
// A plain value, built on any thread and handed to Player::replaceCurrentItem on the main thread; the player reads it
// from its worker threads, so whatever the video factory captures must not be changed by anyone else afterwards.

#include "Platform/foundation/MediaTime.h"
#include "Platform/media/composition/AudioMix.h"
#include "Platform/media/composition/Composition.h"
#include "Platform/media/player/PlayerFrameProducer.h"

#include <optional>

namespace Platform {

struct PlayerItem {
    // How sound follows a player rate other than 1: `spectral` keeps its pitch (a time stretch), `varispeed`
    // plays it faster or slower like a tape, pitch and all.
    enum class AudioTimePitchAlgorithm { spectral, varispeed };

    Composition composition;
    std::optional<AudioMix> audioMix;
    // Where the item ends; invalid: the composition's duration.
    MediaTime duration;
    AudioTimePitchAlgorithm audioTimePitchAlgorithm = AudioTimePitchAlgorithm::spectral;
    // The pictures; empty: the composition's first video track as it is, turned upright (CompositionFrameProducer).
    PlayerFrameProducerFactory videoFrames;
    // The step between the pictures the player prepares; invalid: one frame of the composition's first video
    // track at its nominal rate, 1/30 s when it has none.
    MediaTime frameDuration;

    explicit PlayerItem(Composition composition, std::optional<AudioMix> audioMix = std::nullopt)
        : composition(std::move(composition)), audioMix(std::move(audioMix)) {}

    // `duration`, or the composition's when that is not set; never negative.
    MediaTime playableDuration() const;
    // `frameDuration`, or the one derived from the first video track; always positive.
    MediaTime effectiveFrameDuration() const;
    bool hasAudio() const;
    bool hasVideo() const;
    // A producer from `videoFrames`, or the plain one. Blocks; call it where the frames will be made.
    std::unique_ptr<PlayerFrameProducer> makeFrameProducer() const;
};

} // namespace Platform
