#pragma once

// The part of a styled frame that no source frame changes, drawn once per instruction look and render size: the
// background (blurred when asked), the drop shadow and the inset plate, plus where the picture is drawn and which
// of its pixels the rounded corners cover only partly. Each frame then copies the backdrop, draws the picture into
// its pixel rectangle and blends those few edge pixels back with the backdrop.
//
// The shadow is that of the video's rounded rectangle (of the plate where a plate is drawn): black, blurred with
// radius 38 × intensity, dropped 18 × intensity and drawn at alpha 0.55 × intensity. Screen frames are opaque, so
// this is the shadow the picture itself casts.

#include "Editor/Compositor/VideoFrameLayout.h"

#include <QImage>
#include <QRect>

#include <cstdint>
#include <vector>

namespace Editor {

struct VideoFrameBackdrop {
    struct EdgePixel {
        int x = 0;
        int y = 0;
        uint8_t coverage = 0; // of the rounded rectangle, 0 … 255
    };

    VideoFrameLayout layout;
    QImage base;                  // Format_ARGB32_Premultiplied, the frame's size
    QRect videoPixels;            // the picture's whole-pixel rectangle inside the frame (may be empty)
    QRectF sourceRect;            // the part of the upright source drawn into `videoPixels`, in the source's own pixels
    std::vector<EdgePixel> edges; // pixels of `videoPixels` the rounded rectangle covers less than fully

    // `sourceSize` is the upright source frame's pixel size, which may differ from the instruction's normalized
    // size; the crop is scaled onto it.
    static VideoFrameBackdrop make(const VideoBackgroundCompositionInstruction::Fields& fields, QSize sourceSize);
    // The size of a whole source picture whose crop lands on the picture's pixel rectangle one pixel to one: a
    // source handed over at this size is copied into the frame rather than scaled. Empty when the source is turned
    // before it is drawn.
    static QSize pictureSizeDrawn(const VideoBackgroundCompositionInstruction::Fields& fields);
    // The pixel rectangle the whole upright source is drawn into, when nothing of it is cropped or left outside the
    // frame and the rectangle and frame have even edges, as a YUV 4:2:0 picture needs; empty otherwise.
    static QRect evenWholePictureRect(const VideoBackgroundCompositionInstruction::Fields& fields);
};

} // namespace Editor
