#include "app/Editor/Captions/TranscriptFlow.h"

#include <algorithm>
#include <limits>

namespace App {

std::vector<TranscriptFlow::Row> TranscriptFlow::arrange(double width, const std::vector<Subview>& subviews) const {
    std::vector<Row> rows;
    arrangeFrom(
        rows, width, subviews.size(),
        [&](std::size_t index, std::optional<double> proposed) { return subviews[index](proposed); }, 0);
    return rows;
}

void TranscriptFlow::arrangeFrom(std::vector<Row>& rows, double width, std::size_t count, const Measure& measure,
                                 std::size_t from) const {
    while (!rows.empty() && static_cast<std::size_t>(rows.back().items.front().index) >= from) rows.pop_back();
    Row row;
    std::size_t next = 0;
    if (!rows.empty()) {
        next = static_cast<std::size_t>(rows.back().items.front().index);
        row.y = rows.back().y;
        rows.pop_back();
    }
    double rightEdge = 0;
    for (std::size_t i = next; i < count; ++i) {
        QSizeF size = measure(i, std::nullopt);
        if (size.width() > width) size = measure(i, width);
        if (!row.items.empty() && rightEdge + spacing + size.width() > width) {
            row.width = rightEdge;
            double nextY = row.y + row.height + lineSpacing;
            rows.push_back(std::move(row));
            row = Row{};
            row.y = nextY;
        }
        double x = row.items.empty() ? 0 : rightEdge + spacing;
        row.items.push_back({static_cast<int>(i), x, size});
        rightEdge = x + size.width();
        row.height = std::max(row.height, size.height());
    }
    if (!row.items.empty()) {
        row.width = rightEdge;
        rows.push_back(std::move(row));
    }
}

QSizeF TranscriptFlow::sizeThatFits(std::optional<double> proposedWidth, const std::vector<Subview>& subviews) const {
    auto rows = arrange(proposedWidth.value_or(std::numeric_limits<double>::infinity()), subviews);
    double height = rows.empty() ? 0 : rows.back().y + rows.back().height;
    if (proposedWidth) return {*proposedWidth, height};
    double widest = 0;
    for (const auto& row : rows) widest = std::max(widest, row.width);
    return {widest, height};
}

std::vector<TranscriptFlow::Placement> TranscriptFlow::place(const QRectF& bounds,
                                                             const std::vector<Subview>& subviews) const {
    std::vector<Placement> placements;
    for (const auto& row : arrange(bounds.width(), subviews)) {
        for (const auto& item : row.items) {
            placements.push_back(
                {item.index, QRectF(QPointF(bounds.left() + item.x, bounds.top() + row.y), item.size)});
        }
    }
    return placements;
}

void mergeTranscriptFrames(TranscriptFrames& frames, const TranscriptFrames& next) {
    for (const auto& [id, frame] : next) frames[id] = frame;
}

namespace {

double outsideDistance(double value, double low, double high) {
    if (value < low) return low - value;
    if (value > high) return value - high;
    return 0;
}

bool onFrameLine(const QRectF& frame, QPointF point) {
    return frame.top() - 2 <= point.y() && point.y() <= frame.bottom() + 2;
}

} // namespace

std::optional<std::string> nearestTranscriptFrame(const TranscriptFrames& frames, QPointF point) {
    TranscriptFrames onLine;
    for (const auto& [id, frame] : frames) {
        if (onFrameLine(frame, point)) onLine.emplace(id, frame);
    }
    const TranscriptFrames& kept = onLine.empty() ? frames : onLine;
    std::optional<std::string> best;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const auto& [id, frame] : kept) {
        double dx = outsideDistance(point.x(), frame.left(), frame.right());
        double dy = outsideDistance(point.y(), frame.top(), frame.bottom());
        double distance = dx * dx + 4 * dy * dy;
        if (!best || distance < bestDistance) {
            best = id;
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace App
