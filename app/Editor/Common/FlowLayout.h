#pragma once

// A wrapping line layout for the music panel's mood chips: items left to right at their ideal sizes, a new line
// when the next item would pass the line's end, items of a line aligned at their tops. `spacing` is both the gap
// between neighbours and between lines. Pure; any thread.

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>
#include <vector>

namespace App {

struct FlowLayout {
    double spacing = 0;

    // The proposed width (or, without one, the widest line without its trailing gap) and the height of all lines.
    QSizeF sizeThatFits(std::optional<double> proposedWidth, const std::vector<QSizeF>& items) const;
    // The top-left corner of each item inside `bounds`.
    std::vector<QPointF> place(const QRectF& bounds, const std::vector<QSizeF>& items) const;
};

} // namespace App
