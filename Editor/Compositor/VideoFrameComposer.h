#pragma once

// Draws one styled output frame from an upright-able screen frame, an optional facecam frame and an instruction:
// backdrop (background, shadow, plate), the cropped video fitted and rounded, the pointer, the facecam bubble, the
// zoom about its focus, a facecam on its way to full screen, and the captions, in that order.
//
// What does not change from frame to frame (the backdrop and the video's edge coverage) is kept per instruction
// look and render size, for the last few looks; pointer glyphs are kept per style and size. Each frame copies the
// backdrop around the video, scales the source into place and blends the rounded corners back. Everything stays in
// sRGB. A frame of one screen may instead be drawn straight in the encoder's YUV, from the decoder's picture, on the
// backdrop converted once (see VideoFrameYuvBackdrop); only the pixels of the pointer, the facecam and the captions
// are drawn in sRGB then, and laid over the YUV picture.
//
// Not thread-safe: one composer serves one rendering queue.

#include "Editor/Compositor/CursorLayer.h"
#include "Editor/Compositor/FacecamLayer.h"
#include "Editor/Compositor/VideoBackgroundCompositionInstruction.h"
#include "Editor/Compositor/VideoFrameBackdrop.h"
#include "Editor/Compositor/VideoFrameYuvBackdrop.h"
#include "Platform/media/pictures/DecodedPicture.h"
#include "Platform/media/pictures/YuvPicture.h"
#include "Platform/media/pictures/YuvPicturePool.h"

#include <QImage>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Editor {

class VideoFrameComposer {
public:
    // Draws into `output`, which must be Format_ARGB32_Premultiplied and of the instruction's render size in whole
    // pixels (`renderPixels`). `source` and `facecam` are raw frames (the instruction's transforms make them
    // upright); `facecam` may be null. Throws VideoCompositorError(renderFailed) for an output of another size or
    // format, or when a frame's worth of memory cannot be had.
    void compose(QImage& output, const QImage& source, const QImage* facecam,
                 const VideoBackgroundCompositionInstruction& instruction, double seconds);

    // Whether frames of `instruction` may be drawn straight in the encoder's YUV with `composeYuv`: one upright,
    // uncropped screen on even pixel edges. Any thread.
    static bool drawsInYuv(const VideoBackgroundCompositionInstruction& instruction);
    // Draws such a frame at `seconds` into `output` (of the render size) from `picture`, the screen's picture scaled
    // to the pixel rectangle it is drawn into (`VideoFrameBackdrop::evenWholePictureRect`). Throws
    // VideoCompositorError(renderFailed) for pictures of other sizes or an instruction that does not allow it.
    // `facecam` is as for `compose`.
    void composeYuv(Platform::YuvPicture& output, const Platform::YuvPicture& picture, const QImage* facecam,
                    const VideoBackgroundCompositionInstruction& instruction, double seconds);

    // Whether `composeDecoded` can draw frames of `instruction`: its screen is shown whole, neither turned nor
    // cropped. Any thread.
    static bool drawsDecoded(const VideoBackgroundCompositionInstruction& instruction);
    // The frame at `seconds` from the screen's picture as the decoder made it: drawn into one of the frames this
    // composer keeps (one nobody else holds any more), which still holds the backdrop of the frame drawn in it before,
    // so only what was drawn over that backdrop is put back, and the picture is scaled and converted straight into
    // its rectangle. A zoomed frame takes the ordinary road. The frame is the one `compose` would draw, up to the
    // scaling and the conversion's rounding. Throws VideoCompositorError(renderFailed) as `compose` does.
    QImage composeDecoded(const Platform::DecodedPicture& screen, const QImage* facecam,
                          const VideoBackgroundCompositionInstruction& instruction, double seconds);

    CursorLayer& cursorLayer() { return cursorLayer_; }

private:
    struct BackdropEntry {
        VideoBackgroundCompositionInstruction::Fields key; // only the look, crop and sizes are compared
        QSize sourceSize;
        std::shared_ptr<const VideoFrameBackdrop> backdrop;
        std::shared_ptr<const VideoFrameYuvBackdrop> yuv; // made when a frame is first drawn in YUV
    };

    BackdropEntry& backdropEntry(const VideoBackgroundCompositionInstruction::Fields& fields, QSize sourceSize);
    const VideoFrameBackdrop& backdrop(const VideoBackgroundCompositionInstruction::Fields& fields, QSize sourceSize);
    void drawVideo(QImage& frame, const VideoFrameBackdrop& backdrop, const QImage& source);
    struct Zoom {
        QPointF anchor; // in the frame's pixels
        double scale = 1;
    };
    static std::optional<Zoom> zoomAt(const VideoBackgroundCompositionInstruction::Fields& fields, double seconds,
                                      QSize frameSize);
    static bool zooms(const VideoBackgroundCompositionInstruction::Fields& fields, double seconds,
                      QTransform& transform, QSize frameSize);
    // Draws what `paint` paints within `area` (the frame's pixels) in sRGB on a transparent picture, and lays that
    // over `frame`.
    void drawOverYuv(Platform::YuvPicture& frame, QRect area, const std::function<void(QPainter&)>& paint);
    void drawPointerYuv(Platform::YuvPicture& frame, const VideoBackgroundCompositionInstruction::Fields& fields,
                        double seconds, const Rect& content);
    void drawCaptionsYuv(Platform::YuvPicture& frame, const CaptionDrawing& captions, double seconds);

    // A finished frame the composer draws into again once its last holder lets go of it.
    struct KeptFrame {
        QImage image;
        std::shared_ptr<const VideoFrameBackdrop> backdrop; // what it holds around the picture, outside `drawnOver`
        std::vector<QRect> drawnOver;                       // the pointer, facecam and captions drawn on it
    };
    KeptFrame& keptFrame(QSize size);

    std::vector<BackdropEntry> backdrops_; // most recently used first
    std::vector<KeptFrame> keptFrames_;    // oldest first
    std::vector<unsigned char> scaledPlanes_;
    QImage decodedScratch_; // a zoomed frame's picture at its own size
    CursorLayer cursorLayer_;
    FacecamLayer::MaskCache facecamMasks_;
    QImage zoomScratch_;
    QImage overScratch_; // what is drawn over a frame drawn in YUV, in sRGB
    Platform::YuvPicturePool zoomScratchPictures_;
};

} // namespace Editor
