#pragma once

// Plain geometry values in points (double precision). Which coordinate space a value is in is the holder's
// business and is named where it is declared: "global top-left" (origin at the primary display's top-left corner,
// y down) or "global bottom-left" (origin at the primary display's bottom-left corner, y up).

#include <algorithm>

namespace Platform {

struct Point {
    double x = 0;
    double y = 0;

    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0;
    double height = 0;

    bool operator==(const Size&) const = default;
};

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    // A rectangle with a negative side spans from its origin backwards, so the extremes are taken either way.
    double minX() const { return std::min(x, x + width); }
    double minY() const { return std::min(y, y + height); }
    double maxX() const { return std::max(x, x + width); }
    double maxY() const { return std::max(y, y + height); }
    double midX() const { return x + width / 2; }
    double midY() const { return y + height / 2; }
    Point origin() const { return {x, y}; }
    Size size() const { return {width, height}; }
    // The same area with a non-negative width and height (the origin moves to the minimum corner).
    Rect standardized() const { return {minX(), minY(), width < 0 ? -width : width, height < 0 ? -height : height}; }
    bool isEmpty() const { return !(width > 0 && height > 0); }
    // Half-open on the far edges, so two adjoining displays never both contain a point on their shared edge.
    bool contains(Point point) const {
        return point.x >= minX() && point.x < maxX() && point.y >= minY() && point.y < maxY();
    }

    bool operator==(const Rect&) const = default;
};

} // namespace Platform
