#include "Editor/Media/CompositedFrameProducer.h"

#include "Editor/Compositor/VideoBackgroundCompositor.h"
#include "Editor/Compositor/VideoCompositorError.h"

namespace Editor {

CompositedFrameProducer::CompositedFrameProducer(Platform::Composition composition, VideoComposition videoComposition)
    : frames_(std::move(composition), std::move(videoComposition),
              Platform::VideoTrackDecoder::Reach::seekingToKeyFrames) {}

QImage CompositedFrameProducer::frameAt(Platform::MediaTime outputTime, const std::stop_token& stop) {
    try {
        return frames_.previewAt(outputTime, area_, stop);
    } catch (const VideoCompositorError& error) {
        bool nothingShows = error.kind() == VideoCompositorError::Kind::missingSourceFrame ||
                            error.kind() == VideoCompositorError::Kind::missingInstruction;
        if (!nothingShows) throw;
        return {};
    }
}

Platform::PlayerFrameProducerFactory CompositedFrameProducer::factory(Platform::Composition composition,
                                                                      VideoComposition videoComposition) {
    return [composition = std::move(composition), videoComposition = std::move(videoComposition)] {
        VideoComposition own = videoComposition;
        own.compositor = std::make_shared<VideoBackgroundCompositor>();
        return std::make_unique<CompositedFrameProducer>(composition, std::move(own));
    };
}

} // namespace Editor
