#pragma once

// The pictures of a composition shown as they are: at each time, the frame of the first video track that has
// media then, turned upright by that track's preferred transform. What a player shows of an item without a
// composited look.
//
// Blocks on decoding; one thread at a time (see VideoFrameSource for how it walks and seeks).

#include "Platform/media/composition/Composition.h"
#include "Platform/media/composition/VideoFrameSource.h"
#include "Platform/media/player/PlayerFrameProducer.h"

namespace Platform {

class CompositionFrameProducer final : public PlayerFrameProducer {
public:
    explicit CompositionFrameProducer(Composition composition)
        : source_(std::move(composition), VideoTrackDecoder::Pictures::bgra,
                  VideoTrackDecoder::Reach::seekingToKeyFrames) {}

    QImage frameAt(MediaTime outputTime, const std::stop_token& stop) override;

private:
    VideoFrameSource source_;
};

} // namespace Platform
