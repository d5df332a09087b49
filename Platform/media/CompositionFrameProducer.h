#pragma once

// The pictures of a composition shown as they are: at each time, the frame of the first video track that has
// media then, turned upright by that track's preferred transform. What a player shows of an item without a
// composited look. Given the area the pictures are shown in, the decoder converts each one straight to the size
// it is shown at there.
//
// Blocks on decoding; one thread at a time (see VideoFrameSource for how it walks and seeks).

#include "Platform/media/Composition.h"
#include "Platform/media/PlayerFrameProducer.h"
#include "Platform/media/VideoFrameSource.h"

namespace Platform {

class CompositionFrameProducer final : public PlayerFrameProducer {
public:
    explicit CompositionFrameProducer(Composition composition) : source_(std::move(composition)) {}

    QImage frameAt(MediaTime outputTime) override;
    void setPictureArea(QSize pixels) override { area_ = pixels; }

private:
    // The stored size each track's picture at `time` is converted to, so that turned upright it is shown as it is.
    VideoFrameSource::DrawnSizes drawnSizes(MediaTime time) const;

    VideoFrameSource source_;
    QSize area_;
};

} // namespace Platform
