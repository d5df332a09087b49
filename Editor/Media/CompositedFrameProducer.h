#pragma once

// The preview player's pictures of a composited timeline: each output frame drawn by the frame compositor from the
// composition's source frames. A time with no source frame (a stretch a source's media does not cover) or past the
// last instruction shows nothing rather than stopping playback. The pictures are the preview's
// (VideoCompositionFrames::previewAt): about the size of the area they are shown in (the render size while that is
// not known), at the size the recording lands on pixel for pixel.
//
// Made on the player's video thread by the item's factory and used there only.

#include "Editor/Media/VideoCompositionFrames.h"
#include "Platform/media/player/PlayerFrameProducer.h"

namespace Editor {

class CompositedFrameProducer final : public Platform::PlayerFrameProducer {
public:
    CompositedFrameProducer(Platform::Composition composition, VideoComposition videoComposition);

    QImage frameAt(Platform::MediaTime outputTime, const std::stop_token& stop) override;
    void setPictureArea(QSize area) override { area_ = area; }

    // A factory for an item: every producer it makes draws with a compositor of its own, so producers of one item
    // never share drawing state across threads.
    static Platform::PlayerFrameProducerFactory factory(Platform::Composition composition,
                                                        VideoComposition videoComposition);

private:
    VideoCompositionFrames frames_;
    QSize area_;
};

} // namespace Editor
