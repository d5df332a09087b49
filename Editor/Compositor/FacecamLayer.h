#pragma once

// The facecam on a frame: the camera picture filling the bubble (cropped, never letterboxed), rounded by its shape,
// ringed by its border, and grown towards the whole frame where the timeline's camera layout goes full screen. On
// its way to full screen, or there, it is laid over the zoom; as a bubble it is magnified with the screen.
// Output pixels, top-left origin.

#include "Editor/Compositor/VideoBackgroundCompositionInstruction.h"
#include "Editor/Foundation/Geometry.h"

#include <QColor>
#include <QImage>
#include <QRect>

#include <optional>

class QPainter;

namespace Editor::FacecamLayer {

struct Placement {
    Rect rect;               // where the picture goes
    double cornerRadius = 0; // fades to 0 as the camera grows
    double borderWidth = 0;  // likewise; 0.01 or less draws no border
    QColor borderColor;
    double fullScreenAmount = 0; // 0 bubble … 1 full screen
    bool overZoom = false;
};

// None when the instruction has no facecam track, the camera is hidden at output time `seconds`, no settings are
// in force or the bubble is empty.
std::optional<Placement> place(const VideoBackgroundCompositionInstruction& instruction, double seconds);

// The rounded mask of the last bubble drawn: a resting bubble keeps its mask from frame to frame.
struct MaskCache {
    QRectF rect;
    double radius = -1;
    QImage mask; // Format_Alpha8, the size of the rectangle's aligned pixels
};

// Every pixel drawing at `placement` may touch.
QRect area(const Placement& placement);

// Draws an upright facecam frame of picture size `pictureSize` ((0, 0): the frame's own) at the placement.
void draw(QPainter& painter, const QImage& facecam, Size pictureSize, const Placement& placement, MaskCache& masks);

} // namespace Editor::FacecamLayer
