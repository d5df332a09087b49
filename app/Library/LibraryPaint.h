#pragma once

// The handful of symbols the library's views share, drawn as vector paths tinted with a palette colour. Sizes are
// design points (one pixel at scale 1). Safe on any thread that paints into a QImage.

#include <QColor>
#include <QFont>
#include <QRectF>

class QPainter;

namespace App::LibraryPaint {

enum class Symbol {
    play,            // a right-pointing triangle
    magnifyingGlass, // search
    recordCircle,    // a ring around a dot
    chevronDown,
    link,
    trash,
    xmark,
    warningTriangle, // filled, with the exclamation cut out
    playRectangle,   // an outlined rectangle holding a play triangle
};

// Draws the symbol centred in `box` at `designPoints`, the size of the font it stands beside.
void drawSymbol(QPainter& painter, Symbol symbol, const QRectF& box, double designPoints, const QColor& colour);

// A rounded rectangle filled and, when `stroke` is valid, outlined by a 1-wide line inside its edge.
void roundedRect(QPainter& painter, const QRectF& rect, double radius, const QColor& fill,
                 const QColor& stroke = QColor());

} // namespace App::LibraryPaint
