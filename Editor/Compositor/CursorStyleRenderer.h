#pragma once

// Draws one pointer glyph of a cursor style at a size: the vector outline of its kind, filled and stroked in the
// style's colours over a soft shadow, in a bitmap with a margin for the shadow. Image styles load a named image
// from the application's resources (":/cursors/<name>.png") with neither margin nor shadow. Stateless: any thread.
// Every geometry here has its origin at the top-left corner, y growing downwards.

#include "Editor/Look/CursorStyleRegistry.h"

#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QSizeF>

#include <optional>
#include <string>

namespace Editor {

struct CursorGlyphDrawing {
    QPainterPath path;
    QSizeF canvasSize; // the glyph's box, from (0, 0)
    QPointF hotspot;   // the point that sits on the pointer position
    double strokeWidth = 1;
    bool fillsShape = true;
};

struct CursorRenderedGlyph {
    QImage image;      // Format_ARGB32_Premultiplied, transparent around the glyph
    QSizeF canvasSize; // the box the hotspot refers to
    QPointF hotspot;   // from the image's top-left corner
};

namespace CursorStyleRenderer {

// The glyph of a style (an unknown id draws "system.white") at a base size in pixels, scaled by the style's
// default scale; none when it cannot be drawn (a missing image asset).
std::optional<CursorRenderedGlyph> renderedGlyph(const std::string& styleID, double size);

// The outline of a kind at a size (at least 1); no kind draws the arrow.
CursorGlyphDrawing drawing(const CursorRenderKind* kind, double size);

} // namespace CursorStyleRenderer

} // namespace Editor
