#pragma once

// The output frames of a composition under its video composition: for each time, the source frames showing then
// handed with the covering instruction to the compositor. Export, the preview and single composited frames all take
// their pictures from here.
//
// Blocks on decoding and drawing: use it off the main thread, one thread at a time. Decoding moves forward with the
// times asked for (see Platform::VideoFrameSource), so a walk through the output decodes each packet once.

#include "Editor/Compositor/VideoCompositionRequest.h"
#include "Editor/Media/VideoComposition.h"
#include "Platform/foundation/MediaTime.h"
#include "Platform/media/composition/Composition.h"
#include "Platform/media/decoding/VideoTrackDecoder.h"

#include <QImage>
#include <QSize>

#include <map>
#include <memory>
#include <stop_token>

namespace Platform {
class VideoFrameSource;
}

namespace Editor {

class VideoCompositionFrames {
public:
    // With `reach` seekingToKeyFrames, for a viewer that jumps about (see Platform::VideoTrackDecoder::Reach).
    VideoCompositionFrames(
        Platform::Composition composition, VideoComposition videoComposition,
        Platform::VideoTrackDecoder::Reach reach = Platform::VideoTrackDecoder::Reach::decodingThrough);
    ~VideoCompositionFrames();
    VideoCompositionFrames(const VideoCompositionFrames&) = delete;
    VideoCompositionFrames& operator=(const VideoCompositionFrames&) = delete;

    // The composed frame at output time `time`: renderSize, QImage::Format_ARGB32_Premultiplied. Throws
    // VideoCompositorError: missingInstruction when no instruction covers the time, missingSourceFrame when no
    // source the instruction draws has a frame then, and the compositor's own errors.
    QImage frameAt(Platform::MediaTime time);
    // The same frame as the preview shows it in a view of `area` pixels (empty: as large as the render size). It is
    // composed at the size at which the screen's picture, shrunk by a whole factor, lands on its rectangle pixel
    // for pixel (the look laid out for that size), the smallest such size that still covers the area; that is
    // about the render size with no area, a little larger or smaller. The picture comes as the decoder made it
    // and is scaled and converted straight into its place, in a frame the compositor keeps with the backdrop
    // already drawn (see VideoFrameComposer::composeDecoded), so a frame costs little more than its picture's
    // conversion. Where no such size exists the frame has the render size. Scaled to the render size, it is
    // `frameAt`'s frame up to the scaling's filter. Throws as `frameAt` does, and Platform::DecodingStopped when a
    // stop is requested through `stop` before the decoders got to the time.
    QImage previewAt(Platform::MediaTime time, QSize area = {}, const std::stop_token& stop = {});

    const VideoComposition& videoComposition() const { return videoComposition_; }

private:
    VideoCompositionRequest request(Platform::MediaTime time) const;
    std::shared_ptr<const VideoCompositionInstruction>
    previewInstruction(const std::shared_ptr<const VideoCompositionInstruction>& instruction, QSize stored, QSize area);

    VideoComposition videoComposition_;
    std::unique_ptr<Platform::VideoFrameSource> frames_;
    // By the video composition's own instructions (which live as long as it does), each laid out for the preview's
    // size, or null where it is drawn at its own; for one area and one stored screen size.
    std::map<const VideoCompositionInstruction*, std::shared_ptr<const VideoCompositionInstruction>>
        previewInstructions_;
    QSize previewArea_, previewStored_;
};

} // namespace Editor
