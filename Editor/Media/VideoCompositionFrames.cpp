#include "Editor/Media/VideoCompositionFrames.h"

#include "Editor/Compositor/VideoBackgroundCompositionInstruction.h"
#include "Editor/Compositor/VideoBackgroundCompositor.h"
#include "Editor/Compositor/VideoCompositorError.h"
#include "Editor/Compositor/VideoFrameLayout.h"
#include "Platform/media/FittedPictureSize.h"
#include "Platform/media/VideoFrameSource.h"

namespace Editor {

namespace {

// Finished frames in flight at once: the player's queue of pictures made ahead, the one shown and the one drawn.
constexpr std::size_t keptFrames = 6;

} // namespace

VideoCompositionFrames::VideoCompositionFrames(Platform::Composition composition, VideoComposition videoComposition)
    : videoComposition_(std::move(videoComposition)),
      frames_(std::make_unique<Platform::VideoFrameSource>(std::move(composition))), pool_(keptFrames) {
    if (!videoComposition_.compositor) videoComposition_.compositor = std::make_shared<VideoBackgroundCompositor>();
}

VideoCompositionFrames::~VideoCompositionFrames() = default;

const VideoCompositionFrames::Drawing&
VideoCompositionFrames::drawing(const std::shared_ptr<const VideoCompositionInstruction>& instruction, QSize area) {
    if (area != drawingsArea_) {
        drawings_.clear();
        drawingsArea_ = area;
    }
    auto found = drawings_.find(instruction.get());
    if (found != drawings_.end()) return found->second;
    Drawing drawing{instruction, {}};
    if (auto* styled = dynamic_cast<const VideoBackgroundCompositionInstruction*>(instruction.get())) {
        QSize full = renderPixels(styled->fields().renderSize);
        QSize shown = Platform::fittedPictureSize(full, area);
        auto resized = shown == full ? nullptr : styled->resized(Size{double(shown.width()), double(shown.height())});
        drawing.drawnSizes = resized ? resized->pictureSizesDrawn() : styled->pictureSizesDrawn();
        if (resized) drawing.instruction = std::move(resized);
    }
    return drawings_.emplace(instruction.get(), std::move(drawing)).first->second;
}

QImage VideoCompositionFrames::frameAt(Platform::MediaTime time, QSize area) {
    auto instruction = videoComposition_.instruction(time);
    if (!instruction) throw VideoCompositorError(VideoCompositorError::Kind::missingInstruction);
    const Drawing& drawn = drawing(instruction, area);

    VideoCompositionRequest request;
    request.instruction = drawn.instruction;
    request.compositionTime = time.seconds();
    for (auto& frame : frames_->framesAt(time, drawn.drawnSizes))
        request.sourceFrames[frame.trackID] = std::move(frame.image);
    request.newOutputBuffer = [this](QSize size) {
        return pool_.take(size, VideoBackgroundCompositor::outputPixelFormat);
    };
    return videoComposition_.compositor->startRequest(request);
}

} // namespace Editor
