#include "app/Editor/Common/FlowLayout.h"

#include <algorithm>
#include <limits>

namespace App {

QSizeF FlowLayout::sizeThatFits(std::optional<double> proposedWidth, const std::vector<QSizeF>& items) const {
    const double limit = proposedWidth.value_or(std::numeric_limits<double>::infinity());
    double x = 0, lineHeight = 0, linesHeight = 0, widest = 0;
    for (const QSizeF& item : items) {
        if (x > 0 && x + item.width() > limit) {
            linesHeight += lineHeight + spacing;
            x = 0;
            lineHeight = 0;
        }
        x += item.width() + spacing;
        widest = std::max(widest, x - spacing);
        lineHeight = std::max(lineHeight, item.height());
    }
    return {proposedWidth.value_or(widest), linesHeight + lineHeight};
}

std::vector<QPointF> FlowLayout::place(const QRectF& bounds, const std::vector<QSizeF>& items) const {
    std::vector<QPointF> corners;
    double x = bounds.left(), y = bounds.top(), lineHeight = 0;
    for (const QSizeF& item : items) {
        if (x > bounds.left() && x + item.width() > bounds.right()) {
            x = bounds.left();
            y += lineHeight + spacing;
            lineHeight = 0;
        }
        corners.emplace_back(x, y);
        x += item.width() + spacing;
        lineHeight = std::max(lineHeight, item.height());
    }
    return corners;
}

} // namespace App
