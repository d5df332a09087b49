#pragma once

// The frame compositor of every styled preview and export frame. The media model hands it one request per output
// frame (an instruction, the source frames of the request's time, the composition time and an output buffer
// source) and gets back the finished frame or a VideoCompositorError.
//
// Frames of one compositor are composed one at a time, in the order they were submitted, on its own rendering
// queue ("pallimor.video.compositor"), which also owns every cache (backdrops, pointer glyphs). `startRequest` may
// be called from any thread and returns once the frame is done; called on the rendering queue itself (say from a
// caption drawer that asks for another frame) it composes right there instead of waiting for itself.
//
// Frames are sRGB, and output frames say so; the encoder tags them BT.709.

#include "Editor/Compositor/VideoCompositionRequest.h"
#include "Editor/Compositor/VideoCompositorError.h"
#include "Platform/foundation/SerialQueue.h"

#include <QImage>

#include <memory>

namespace Editor {

class VideoFrameComposer;

class VideoBackgroundCompositor {
public:
    // The pixel format in which source frames should arrive and output frames are made: BGRA in memory.
    static constexpr QImage::Format sourcePixelFormat = QImage::Format_ARGB32;
    static constexpr QImage::Format outputPixelFormat = QImage::Format_ARGB32_Premultiplied;

    VideoBackgroundCompositor();
    ~VideoBackgroundCompositor();
    VideoBackgroundCompositor(const VideoBackgroundCompositor&) = delete;
    VideoBackgroundCompositor& operator=(const VideoBackgroundCompositor&) = delete;

    // Blocks until the frame is composed. Throws VideoCompositorError: missingInstruction when the request's
    // instruction is not a VideoBackgroundCompositionInstruction, missingSourceFrame when no candidate instruction's
    // source track has a frame, renderBufferUnavailable when the request gives no usable output buffer,
    // renderFailed when the frame's working memory cannot be had. A screen handed as the decoder's own picture is
    // drawn into one of the composer's kept frames (see VideoFrameComposer::composeDecoded), not the request's buffer.
    QImage startRequest(const VideoCompositionRequest& request);
    // The same for a frame drawn straight in YUV (see VideoFrameComposer::drawsInYuv), from the request's source
    // pictures into a picture of its `newOutputPicture`. Throws VideoCompositorError as `startRequest` does, and
    // renderFailed for a request whose instruction or pictures do not allow drawing in YUV.
    Platform::YuvPicture startYuvRequest(const VideoCompositionRequest& request);

    // Returns once the frame being composed, if any, is done; at once when called on the rendering queue.
    void cancelAllPendingVideoCompositionRequests();

private:
    QImage composeFrame(const VideoCompositionRequest& request);
    Platform::YuvPicture composeYuvFrame(const VideoCompositionRequest& request);

    std::unique_ptr<VideoFrameComposer> composer_; // touched only on the queue
    std::unique_ptr<Platform::SerialQueue> renderingQueue_;
};

} // namespace Editor
