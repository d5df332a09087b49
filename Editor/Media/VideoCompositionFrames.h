#pragma once

// The output frames of a composition under its video composition: for each time, the source frames showing then
// handed with the covering instruction to the compositor. Export, the preview and single composited frames all take
// their pictures from here.
//
// Blocks on decoding and drawing: use it off the main thread, one thread at a time. Decoding moves forward with the
// times asked for (see Platform::VideoFrameSource), so a walk through the output decodes each packet once.

#include "Editor/Media/VideoComposition.h"
#include "Platform/MediaTime.h"
#include "Platform/media/Composition.h"

#include <QImage>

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

    // The composed frame at output time `time`: renderSize, QImage::Format_ARGB32_Premultiplied. Throws
    // VideoCompositorError: missingInstruction when no instruction covers the time, missingSourceFrame when no
    // source the instruction draws has a frame then, and the compositor's own errors.
    QImage frameAt(Platform::MediaTime time);

    const VideoComposition& videoComposition() const { return videoComposition_; }

private:
    VideoComposition videoComposition_;
    std::unique_ptr<Platform::VideoFrameSource> frames_;
};

} // namespace Editor
