#pragma once

// Where the parts of a styled frame go: the padded stage, the crop fitted into it, the inset plate and the
// video's own rounded rectangle. Output pixels, top-left origin, y downwards. Depends only on the instruction's
// look, crop and sizes, so the compositor works it out once per instruction and render size.

#include "Editor/Compositor/VideoBackgroundCompositionInstruction.h"
#include "Editor/Foundation/Geometry.h"

#include <QRect>
#include <QSize>

namespace Editor {

struct VideoFrameLayout {
    QSize frameSize;      // whole output pixels
    double shortSide = 0; // of the frame
    Rect crop;            // the shown part of the source, clamped into it, in source pixels
    Rect stage;           // the frame less the padding, at least 2 × 2
    Rect fitted;          // the crop's shape fitted into the stage and centred
    bool hasInset = false;
    Rect plate;     // the inset plate (the fitted rectangle; zero when the inset leaves nothing)
    Rect content;   // where the video is placed: the fitted rectangle, or what the inset leaves of it
    Rect imageRect; // where the cropped picture lands
    // The whole pixels it lands on: its edges rounded to the nearest pixel, or the instruction's `picturePixels`
    // centred on it (may reach outside the frame).
    QRect imagePixels;
    Rect videoRect; // the rounded rectangle that masks the picture
    double cornerRadius = 0;

    static VideoFrameLayout make(const VideoBackgroundCompositionInstruction::Fields& fields);
};

// The output frame's size in whole pixels: the render size rounded, a side that is not finite or not above 0
// counting as 1920 wide or 1080 high.
QSize renderPixels(Size renderSize);

} // namespace Editor
