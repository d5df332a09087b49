#include "Editor/Media/VideoCompositionFrames.h"

#include "Editor/Compositor/VideoBackgroundCompositor.h"
#include "Editor/Compositor/VideoCompositorError.h"
#include "Platform/media/VideoFrameSource.h"

namespace Editor {

VideoCompositionFrames::VideoCompositionFrames(Platform::Composition composition, VideoComposition videoComposition)
    : videoComposition_(std::move(videoComposition)),
      frames_(std::make_unique<Platform::VideoFrameSource>(std::move(composition))) {
    if (!videoComposition_.compositor) videoComposition_.compositor = std::make_shared<VideoBackgroundCompositor>();
}

VideoCompositionFrames::~VideoCompositionFrames() = default;

QImage VideoCompositionFrames::frameAt(Platform::MediaTime time) {
    auto instruction = videoComposition_.instruction(time);
    if (!instruction) throw VideoCompositorError(VideoCompositorError::Kind::missingInstruction);

    VideoCompositionRequest request;
    request.instruction = instruction;
    request.compositionTime = time.seconds();
    for (auto& frame : frames_->framesAt(time)) request.sourceFrames[frame.trackID] = std::move(frame.image);
    request.newOutputBuffer = [](QSize size) { return QImage(size, VideoBackgroundCompositor::outputPixelFormat); };
    return videoComposition_.compositor->startRequest(request);
}

} // namespace Editor
