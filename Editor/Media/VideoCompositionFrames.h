#pragma once

// The output frames of a composition under its video composition: for each time, the source frames showing then
// handed with the covering instruction to the compositor. Export, the preview and single composited frames all take
// their pictures from here.
//
// A frame may be asked for smaller than the render size, as large as fits an area (the preview's canvas): the
// instruction is then laid out at that size, so the backdrop is drawn once for it and every frame is composed at the
// size it is shown at. Either way each screen picture comes from the decoder already at the size it is drawn at, so
// it is scaled once, in the pass that converts it. The laid-out instructions are kept for the last area asked for.
//
// Blocks on decoding and drawing: use it off the main thread, one thread at a time. Decoding moves forward with the
// times asked for (see Platform::VideoFrameSource), so a walk through the output decodes each packet once.

#include "Editor/Media/VideoComposition.h"
#include "Platform/MediaTime.h"
#include "Platform/media/Composition.h"
#include "Platform/media/PicturePool.h"

#include <QImage>
#include <QSize>

#include <map>
#include <memory>

namespace Platform {
class VideoFrameSource;
}

namespace Editor {

class VideoCompositionFrames {
public:
    VideoCompositionFrames(Platform::Composition composition, VideoComposition videoComposition);
    ~VideoCompositionFrames();
    VideoCompositionFrames(const VideoCompositionFrames&) = delete;
    VideoCompositionFrames& operator=(const VideoCompositionFrames&) = delete;

    // The composed frame at output time `time`: renderSize, QImage::Format_ARGB32_Premultiplied; with a non-empty
    // `area`, no larger than fits it (Platform::fittedPictureSize of the render size). Throws VideoCompositorError:
    // missingInstruction when no instruction covers the time, missingSourceFrame when no source the instruction
    // draws has a frame then, and the compositor's own errors.
    QImage frameAt(Platform::MediaTime time, QSize area = {});

    const VideoComposition& videoComposition() const { return videoComposition_; }

private:
    // An instruction as it is drawn for the current area, with the size each screen picture is decoded at.
    struct Drawing {
        std::shared_ptr<const VideoCompositionInstruction> instruction;
        std::map<int, QSize> drawnSizes;
    };
    const Drawing& drawing(const std::shared_ptr<const VideoCompositionInstruction>& instruction, QSize area);

    VideoComposition videoComposition_;
    std::unique_ptr<Platform::VideoFrameSource> frames_;
    // By the video composition's own instruction, which it holds as long as it lives.
    std::map<const VideoCompositionInstruction*, Drawing> drawings_;
    QSize drawingsArea_;
    Platform::PicturePool pool_;
};

} // namespace Editor
