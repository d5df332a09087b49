#pragma once

// Plain double geometry for the editor's values (crop rectangles, gradient end points, pointer positions). The
// axes are the caller's: each value type that stores one says which corner its origin is.

#include <algorithm>

namespace Editor {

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

    double minX() const { return std::min(x, x + width); }
    double minY() const { return std::min(y, y + height); }
    double maxX() const { return std::max(x, x + width); }
    double maxY() const { return std::max(y, y + height); }

    // The same area with a non-negative width and height (the origin moves to the minimum corner).
    Rect standardized() const { return {minX(), minY(), width < 0 ? -width : width, height < 0 ? -height : height}; }

    bool operator==(const Rect&) const = default;
};

} // namespace Editor
