#pragma once

// A 2-D affine transform in the media model's convention: a point (x, y) maps to (a·x + c·y + tx, b·x + d·y + ty).
// A video track's preferred transform turns its stored picture upright; y grows downwards in picture coordinates.

#include "Platform/foundation/Geometry.h"

#include <algorithm>
#include <cmath>

namespace Platform {

struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static constexpr AffineTransform identity() { return {}; }

    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // The smallest upright rectangle holding the transformed corners.
    Rect apply(Rect r) const {
        Point corners[4] = {apply(Point{r.minX(), r.minY()}), apply(Point{r.maxX(), r.minY()}),
                            apply(Point{r.minX(), r.maxY()}), apply(Point{r.maxX(), r.maxY()})};
        double x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
        for (const Point& p : corners) {
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
        return {x0, y0, x1 - x0, y1 - y0};
    }
    // `first` applied before this one.
    AffineTransform concatenatedAfter(const AffineTransform& first) const {
        return {first.a * a + first.b * c, first.a * b + first.b * d,        first.c * a + first.d * c,
                first.c * b + first.d * d, first.tx * a + first.ty * c + tx, first.tx * b + first.ty * d + ty};
    }

    bool operator==(const AffineTransform&) const = default;
};

} // namespace Platform
