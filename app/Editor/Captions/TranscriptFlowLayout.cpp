#include "app/Editor/Captions/TranscriptFlowLayout.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

namespace App {

TranscriptFlowLayout::TranscriptFlowLayout(TranscriptFlow flow, QWidget* parent) : QLayout(parent), flow_(flow) {
    setContentsMargins(0, 0, 0, 0);
}

TranscriptFlowLayout::~TranscriptFlowLayout() {
    for (QLayoutItem* item : items_) delete item;
}

void TranscriptFlowLayout::addItem(QLayoutItem* item) {
    items_.push_back(item);
    kept_.measured = false;
}

void TranscriptFlowLayout::appendWidget(QWidget* widget) {
    Q_ASSERT(widget->parentWidget() == parentWidget());
    // What `addWidget` would do but for the queued show.
    widget->setAttribute(Qt::WA_LaidOut);
    addItem(new QWidgetItemV2(widget));
}

int TranscriptFlowLayout::count() const { return static_cast<int>(items_.size()); }

QLayoutItem* TranscriptFlowLayout::itemAt(int index) const {
    return index >= 0 && index < count() ? items_[static_cast<std::size_t>(index)] : nullptr;
}

QLayoutItem* TranscriptFlowLayout::takeAt(int index) {
    if (index < 0 || index >= count()) return nullptr;
    const auto at = static_cast<std::size_t>(index);
    QLayoutItem* item = items_[at];
    items_.erase(items_.begin() + index);
    if (at < kept_.hints.size()) kept_.hints.erase(kept_.hints.begin() + index);
    kept_.minimumStale = true;
    changedFrom(at);
    return item;
}

int TranscriptFlowLayout::heightForWidth(int width) const {
    const auto& rows = arrangement(width).rows;
    return rows.empty() ? 0 : static_cast<int>(std::ceil(rows.back().y + rows.back().height));
}

QSize TranscriptFlowLayout::minimumSize() const {
    measure();
    if (kept_.minimumStale) {
        kept_.minimum = {};
        for (auto* item : items_) kept_.minimum = kept_.minimum.expandedTo(item->minimumSize());
        kept_.minimumStale = false;
    }
    return kept_.minimum;
}

void TranscriptFlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const auto& rows = arrangement(rect.width()).rows;
    // A taller rectangle moves nothing: the rows hang from its top.
    const bool samePlace = rect.topLeft() == kept_.placedIn.topLeft() && rect.width() == kept_.placedIn.width();
    const std::size_t from = samePlace ? kept_.placedItems : 0;
    auto row = std::partition_point(rows.begin(), rows.end(), [from](const TranscriptFlow::Row& row) {
        return static_cast<std::size_t>(row.items.back().index) < from;
    });
    for (; row != rows.end(); ++row) {
        for (const auto& item : row->items) {
            if (static_cast<std::size_t>(item.index) < from) continue;
            const QPointF corner(rect.left() + item.x, rect.top() + row->y);
            items_[static_cast<std::size_t>(item.index)]->setGeometry(QRectF(corner, item.size).toRect());
        }
    }
    kept_.placedIn = rect;
    kept_.placedItems = items_.size();
}

void TranscriptFlowLayout::invalidate() {
    kept_.measured = false;
    QLayout::invalidate();
}

void TranscriptFlowLayout::measure() const {
    if (kept_.measured) return;
    std::size_t changed = kept_.hints.size();
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const QSize hint = items_[i]->sizeHint();
        if (i == kept_.hints.size()) {
            kept_.hints.push_back(hint);
            if (!kept_.minimumStale) kept_.minimum = kept_.minimum.expandedTo(items_[i]->minimumSize());
        } else if (hint != kept_.hints[i]) {
            kept_.hints[i] = hint;
            changed = std::min(changed, i);
        }
    }
    if (changed < kept_.hints.size()) {
        kept_.minimumStale = true;
        changedFrom(changed);
    }
    kept_.measured = true;
}

void TranscriptFlowLayout::changedFrom(std::size_t index) const {
    for (auto& arranged : kept_.arrangements) arranged.validItems = std::min(arranged.validItems, index);
    kept_.placedItems = std::min(kept_.placedItems, index);
}

const TranscriptFlowLayout::Arrangement& TranscriptFlowLayout::arrangement(int width) const {
    measure();
    auto& [latest, earlier] = kept_.arrangements;
    if (latest.width != width) {
        std::swap(latest, earlier);
        if (latest.width != width) latest = Arrangement{.width = width, .rows = {}, .validItems = 0};
    }
    // Rows that stand cover every item; one removed from the end leaves them covering one too many.
    const bool covered = latest.rows.empty()
                             ? items_.empty()
                             : static_cast<std::size_t>(latest.rows.back().items.back().index) + 1 == items_.size();
    if (latest.validItems != items_.size() || !covered) {
        flow_.arrangeFrom(
            latest.rows, width, items_.size(),
            [this](std::size_t index, std::optional<double> proposed) { return itemSize(index, proposed); },
            latest.validItems);
        latest.validItems = items_.size();
    }
    return latest;
}

QSizeF TranscriptFlowLayout::itemSize(std::size_t index, std::optional<double> proposedWidth) const {
    const QSize ideal = kept_.hints[index];
    if (!proposedWidth) return QSizeF(ideal);
    QLayoutItem* item = items_[index];
    const int height =
        item->hasHeightForWidth() ? item->heightForWidth(static_cast<int>(*proposedWidth)) : ideal.height();
    return QSizeF(*proposedWidth, height);
}

} // namespace App
