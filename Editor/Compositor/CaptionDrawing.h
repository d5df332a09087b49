#pragma once

// The compositor's seam to the caption renderer: whatever draws burned-in captions implements this, and an
// instruction that carries one has its captions drawn over every finished frame, above the zoom.

#include <QRect>
#include <QSize>

class QPainter;

namespace Editor {

class CaptionDrawing {
public:
    virtual ~CaptionDrawing() = default;

    // Draws the captions of output time `outputTime` (seconds) onto a frame of `renderSize` pixels, top-left origin.
    // Called on the compositor's rendering queue; may be called from several compositors at once.
    virtual void draw(QPainter& painter, double outputTime, QSize renderSize) const = 0;
    // Every pixel `draw` may touch at that time; the whole frame unless a drawing knows better. A frame drawn in
    // YUV draws only this much in sRGB.
    virtual QRect area(double outputTime, QSize renderSize) const;
};

} // namespace Editor
