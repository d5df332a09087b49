#pragma once

#include <QPainterPath>
#include <QRectF>

namespace Editor {

// A rectangle with round corners, or the plain rectangle when the radius is not positive (QPainterPath draws a
// rounded rectangle of radius 0 with needless curve segments).
inline QPainterPath roundedPath(const QRectF& rect, double radius) {
    QPainterPath path;
    if (radius > 0)
        path.addRoundedRect(rect, radius, radius);
    else
        path.addRect(rect);
    return path;
}

} // namespace Editor
