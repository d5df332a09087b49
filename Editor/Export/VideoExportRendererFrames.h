#pragma once

// The output frames of an export's render context, in two steps that a pipeline may run on two threads: the
// decoded source frames of an output time, then the finished frame drawn from them (through the frame compositor
// or the plain layer, with the overlay on top). Composed frames are those VideoCompositionFrames makes of the
// same video composition; the split lets decoding run ahead while the compositor draws.
//
// `sourcesAt` walks the composition's decoders forward and must be called from one thread at a time, with times
// that mostly increase. `compose` may run on other threads meanwhile, several at once when each brings a
// compositor of its own (a compositor draws one frame at a time).

#include "Editor/Export/VideoExportRendererContext.h"
#include "Platform/foundation/MediaTime.h"
#include "Platform/foundation/PixelBuffer.h"
#include "Platform/media/composition/VideoFrameSource.h"
#include "Platform/media/pictures/PicturePool.h"
#include "Platform/media/pictures/YuvPicturePool.h"

#include <QImage>

#include <cstddef>
#include <map>
#include <memory>
#include <vector>

namespace Editor::VideoExportRenderer {

class VideoExportFrames {
public:
    struct Sources {
        Platform::MediaTime time;
        std::vector<Platform::VideoFrameSource::Frame> frames;
    };

    // With `yuvWherePossible`, a plain frame that shows its source unchanged (same size, no overlay) keeps the
    // decoder's own picture where that is BT.709 YUV, so it reaches the encoder without being drawn or converted; and
    // a styled frame of one screen (see VideoFrameComposer::drawsInYuv) and no overlay is drawn straight in that
    // form, from the decoder's picture scaled in YUV, with the pointer, facecam and captions laid over it.
    explicit VideoExportFrames(const RenderContext& context, Platform::VideoTrackDecoder::Pictures pictures =
                                                                 Platform::VideoTrackDecoder::Pictures::bgra);
    ~VideoExportFrames();
    VideoExportFrames(const VideoExportFrames&) = delete;
    VideoExportFrames& operator=(const VideoExportFrames&) = delete;

    // Throws only std::bad_alloc.
    Sources sourcesAt(Platform::MediaTime time);
    // The frame of the output size, 32-bit BGRA in memory, drawn into a picture of the frames' pool: it goes back for
    // another frame once every copy of it is gone. Throws std::bad_alloc, and VideoCompositorError (missingInstruction
    // when no instruction covers the time, and the compositor's own errors). `compositor` draws the frame; the video
    // composition's own when null.
    QImage compose(const Sources& sources, VideoBackgroundCompositor* compositor = nullptr) const;
    QImage frameAt(Platform::MediaTime time) { return compose(sourcesAt(time)); }
    // The decoder's own picture that is the whole finished frame, when the sources hold one; null otherwise, and the
    // frame is then composed.
    Platform::YuvPicture unchangedPicture(const Sources& sources) const;
    // The finished frame in the encoder's YUV, drawn by `compositor` (as in `compose`), when the sources hold the
    // screen's picture in that form; null otherwise, and the frame is then composed. Throws as `compose` does.
    Platform::YuvPicture composedPicture(const Sources& sources, VideoBackgroundCompositor* compositor = nullptr) const;
    // How many finished frames, idle between two uses, are kept for the next ones: as many as the stages hold at
    // once. Any thread.
    void keepOutputFrames(std::size_t count);
    // Whether frames are drawn without the frame compositor (which `compose` then ignores).
    bool isPlain() const { return bool(context_.plainLayer); }
    // The bytes of one finished frame, and of the source frames of one time (every video track's picture).
    std::size_t outputFrameBytes() const;
    std::size_t sourceFrameBytes() const;

private:
    // The size each track's picture is drawn at for the output time, so the decoder converts it straight to that
    // size rather than the compositor scaling it again.
    const Platform::VideoFrameSource::DrawnSizes& drawnSizes(Platform::MediaTime time);
    // The track whose picture is wanted in YUV for the output time, for a frame drawn in that form; 0 for none.
    int yuvTrackAt(Platform::MediaTime time);

    const RenderContext& context_;
    bool showsSourceUnchanged_;
    bool drawsInYuv_;
    Platform::VideoFrameSource source_;
    mutable Platform::PicturePool pool_;
    Platform::VideoFrameSource::DrawnSizes plainDrawnSizes_, noDrawnSizes_;
    // Kept by instruction; the context holds its instructions while the frames exist.
    std::map<const VideoCompositionInstruction*, Platform::VideoFrameSource::DrawnSizes> styledDrawnSizes_;
    std::map<const VideoCompositionInstruction*, bool> instructionDrawsInYuv_;
    mutable Platform::YuvPicturePool yuvPool_;
};

} // namespace Editor::VideoExportRenderer
