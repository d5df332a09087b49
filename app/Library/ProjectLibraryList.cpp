#include "app/Library/ProjectLibraryList.h"

#include "app/Library/ProjectLibraryRowView.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace App {

ProjectLibraryList::ProjectLibraryList(ColorScheme scheme, ProjectLibraryActions actions, bool isLive, QWidget* parent)
    : QAbstractScrollArea(parent), scheme_(scheme), actions_(std::move(actions)), isLive_(isLive) {
    setObjectName(QStringLiteral("projectList"));
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    viewport()->setAutoFillBackground(false);
    setVerticalScrollBarPolicy(isLive_ ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(pitch / 4);
    // However the focus reaches a row (Shift+Tab from the control after the list, a screen reader, a click into the
    // title field), the row comes wholly into view.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        auto index = rowIndexOf(now);
        if (!index) return;
        current_ = (*rows_)[*index].id;
        scrollToRow(*index);
    });
}

void ProjectLibraryList::setRows(std::shared_ptr<const std::vector<ProjectLibraryRow>> rows) {
    QWidget* focus = window()->focusWidget();
    std::optional<size_t> focusLostAt;
    const auto previous = std::exchange(rows_, std::move(rows));
    const bool sameProjects = std::equal(previous->begin(), previous->end(), rows_->begin(), rows_->end(),
                                         [](const auto& was, const auto& is) { return was.id == is.id; });
    std::unordered_map<std::string, size_t> previousIndexes;
    if (!sameProjects) {
        previousIndexes = std::exchange(indexes_, {});
        indexes_.reserve(rows_->size());
        for (size_t i = 0; i < rows_->size(); ++i) indexes_.emplace((*rows_)[i].id, i);
    }
    for (auto it = views_.begin(); it != views_.end();) {
        auto listed = indexes_.find(it->first);
        if (listed != indexes_.end()) {
            const ProjectLibraryRow& row = (*rows_)[listed->second];
            if (!(it->second->row() == row)) it->second->setRow(row, scheme_);
            ++it;
            continue;
        }
        if (focus && it->second->isAncestorOf(focus)) focusLostAt = previousIndexes.at(it->first);
        std::erase(shown_, it->second);
        delete it->second;
        it = views_.erase(it);
    }
    // Tab comes to the list to be handed on to a row; with no row it passes the list by.
    setFocusPolicy(rows_->empty() ? Qt::NoFocus : Qt::TabFocus);
    updateScrollRange();
    placeVisibleRows();
    viewport()->update();
    if (!sameProjects) {
        // A reader reads the items anew: projects came, went or moved.
        QAccessibleEvent reorder(this, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&reorder);
    }
    if (focusLostAt && !rows_->empty()) focusRow(std::min(*focusLostAt, rows_->size() - 1));
}

ProjectLibraryRowView* ProjectLibraryList::ensureRow(size_t index) {
    const auto& row = (*rows_)[index];
    auto found = views_.find(row.id);
    if (found != views_.end()) return found->second;
    auto* view = new ProjectLibraryRowView(row, scheme_, actions_, isLive_, viewport());
    views_.emplace(row.id, view);
    return view;
}

ProjectLibraryRowView* ProjectLibraryList::rowView(const std::string& id) {
    auto found = indexes_.find(id);
    return found == indexes_.end() ? nullptr : ensureRow(found->second);
}

std::vector<ProjectLibraryRowView*> ProjectLibraryList::visibleRows() const {
    std::vector<ProjectLibraryRowView*> shown;
    for (const auto& row : *rows_) {
        auto found = views_.find(row.id);
        if (found == views_.end() || !found->second->isVisible()) continue;
        if (found->second->geometry().intersects(viewport()->rect())) shown.push_back(found->second);
    }
    return shown;
}

std::optional<size_t> ProjectLibraryList::rowIndex(const ProjectLibraryRowView& view) const {
    auto made = views_.find(view.row().id);
    if (made == views_.end() || made->second != &view) return std::nullopt;
    return indexes_.at(made->first);
}

bool ProjectLibraryList::rowOnScreen(size_t index) const {
    return isVisible() && index < rows_->size() && rowGeometry(index).intersects(viewport()->rect());
}

std::optional<size_t> ProjectLibraryList::rowAt(QPoint inViewport) const {
    if (!viewport()->rect().contains(inViewport)) return std::nullopt;
    const int y = inViewport.y() + verticalScrollBar()->value();
    const auto index = size_t(y / pitch);
    if (index >= rows_->size() || y % pitch >= ProjectLibraryRowView::rowHeight) return std::nullopt;
    return index;
}

void ProjectLibraryList::updateScrollRange() {
    int content = int(rows_->size()) * pitch;
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, std::max(0, content - viewport()->height()));
}

QRect ProjectLibraryList::rowGeometry(size_t index) const {
    return QRect(0, int(index) * pitch - verticalScrollBar()->value(), viewport()->width(),
                 ProjectLibraryRowView::rowHeight);
}

void ProjectLibraryList::placeVisibleRows() {
    int top = verticalScrollBar()->value();
    int height = viewport()->height();
    size_t first = size_t(std::max(0, top / pitch));
    size_t end = std::min(rows_->size(), size_t((top + height) / pitch + 1));
    std::vector<ProjectLibraryRowView*> shown;
    for (size_t i = first; i < end; ++i) {
        auto* view = ensureRow(i);
        view->setGeometry(rowGeometry(i));
        view->show();
        shown.push_back(view);
    }
    // The row with the focus stays shown where it stands, out of view: hiding it would hand the focus on.
    QWidget* focus = window()->focusWidget();
    for (ProjectLibraryRowView* view : shown_) {
        if (std::find(shown.begin(), shown.end(), view) != shown.end()) continue;
        if (focus && view->isAncestorOf(focus)) {
            view->setGeometry(rowGeometry(indexes_.at(view->row().id)));
            shown.push_back(view);
        } else {
            view->hide();
        }
    }
    shown_ = std::move(shown);
}

void ProjectLibraryList::scrollToRow(size_t index) {
    QScrollBar* bar = verticalScrollBar();
    int value = bar->value();
    const int top = int(index) * pitch;
    value = std::max(value, top + ProjectLibraryRowView::rowHeight - viewport()->height());
    value = std::min(value, top);
    bar->setValue(value);
}

void ProjectLibraryList::focusRow(size_t index, Qt::FocusReason reason) { focusControl(index, false, reason); }

void ProjectLibraryList::focusControl(size_t index, bool lastControl, Qt::FocusReason reason) {
    if (index >= rows_->size()) return;
    ProjectLibraryRowView* row = ensureRow(index);
    scrollToRow(index);
    placeVisibleRows(); // when the scroll did not move, a row made just now is not shown yet
    const auto controls = row->tabControls();
    current_ = (*rows_)[index].id;
    (lastControl ? controls.back() : controls.front())->setFocus(reason);
}

std::optional<size_t> ProjectLibraryList::rowIndexOf(const QWidget* widget) const {
    for (const QWidget* at = widget; at; at = at->parentWidget()) {
        if (at->parentWidget() != viewport()) continue;
        const auto* row = dynamic_cast<const ProjectLibraryRowView*>(at);
        if (!row) return std::nullopt;
        auto found = indexes_.find(row->row().id);
        if (found == indexes_.end()) return std::nullopt;
        return found->second;
    }
    return std::nullopt;
}

std::optional<size_t> ProjectLibraryList::keyTarget(int key, size_t from) const {
    const size_t last = rows_->size() - 1;
    const size_t page = size_t(std::max(1, viewport()->height() / pitch));
    switch (key) {
    case Qt::Key_Up:
        return from == 0 ? 0 : from - 1;
    case Qt::Key_Down:
        return std::min(from + 1, last);
    case Qt::Key_PageUp:
        return from > page ? from - page : 0;
    case Qt::Key_PageDown:
        return std::min(from + page, last);
    case Qt::Key_Home:
        return 0;
    case Qt::Key_End:
        return last;
    default:
        return std::nullopt;
    }
}

void ProjectLibraryList::keyPressEvent(QKeyEvent* event) {
    QWidget* focus = window()->focusWidget();
    auto index = rowIndexOf(focus);
    std::optional<size_t> target;
    if (index && qobject_cast<QAbstractButton*>(focus) && !(event->modifiers() & ~Qt::KeypadModifier))
        target = keyTarget(event->key(), *index);
    if (!target) return QAbstractScrollArea::keyPressEvent(event);
    focusRow(*target);
    event->accept();
}

bool ProjectLibraryList::whollyInView(size_t index) const {
    const QRect place = rowGeometry(index);
    return place.top() >= 0 && place.bottom() < viewport()->height();
}

void ProjectLibraryList::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    if (rows_->empty()) return;
    const bool backwards = event->reason() == Qt::BacktabFocusReason;
    auto current = indexes_.find(current_);
    size_t index = 0;
    if (current != indexes_.end() && whollyInView(current->second)) {
        index = current->second;
    } else {
        // The edge of what shows that the focus comes from; a row taller than the view is in view when it starts.
        const int top = verticalScrollBar()->value();
        const size_t first = std::min(rows_->size() - 1, size_t((top + pitch - 1) / pitch));
        index = first;
        while (backwards && index + 1 < rows_->size() && whollyInView(index + 1)) ++index;
    }
    focusControl(index, backwards, event->reason());
}

bool ProjectLibraryList::focusNextPrevChild(bool next) {
    QWidget* focus = window()->focusWidget();
    auto index = rowIndexOf(focus);
    if (!index) return QAbstractScrollArea::focusNextPrevChild(next);
    const Qt::FocusReason reason = next ? Qt::TabFocusReason : Qt::BacktabFocusReason;
    const auto controls = views_.at((*rows_)[*index].id)->tabControls();
    const auto at = std::find(controls.begin(), controls.end(), focus);
    const size_t position = at == controls.end() ? 0 : size_t(at - controls.begin());
    if (next ? position + 1 < controls.size() : position > 0) {
        controls[next ? position + 1 : position - 1]->setFocus(reason);
    } else if (next ? *index + 1 < rows_->size() : *index > 0) {
        focusControl(next ? *index + 1 : *index - 1, !next, reason);
    } else {
        return QAbstractScrollArea::focusNextPrevChild(next); // out of the list, in the window's order
    }
    return true;
}

void ProjectLibraryList::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    int top = verticalScrollBar()->value();
    QColor hair = PMPalette::forScheme(scheme_).hair;
    size_t first = size_t(std::max(0, top / pitch));
    size_t end = std::min(rows_->size(), size_t((top + viewport()->height()) / pitch + 1));
    for (size_t i = first; i < end; ++i) {
        int y = int(i) * pitch - top + ProjectLibraryRowView::rowHeight;
        painter.fillRect(QRect(24, y, viewport()->width() - 24, 1), hair);
    }
}

void ProjectLibraryList::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
    placeVisibleRows();
}

void ProjectLibraryList::scrollContentsBy(int, int) {
    placeVisibleRows();
    viewport()->update();
}

void ProjectLibraryList::wheelEvent(QWheelEvent* event) {
    if (isLive_)
        QAbstractScrollArea::wheelEvent(event);
    else
        event->ignore();
}

} // namespace App
