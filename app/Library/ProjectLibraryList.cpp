#include "app/Library/ProjectLibraryList.h"

#include "app/Library/ProjectLibraryRowView.h"

#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <set>

namespace App {

ProjectLibraryList::ProjectLibraryList(ColorScheme scheme, ProjectLibraryActions actions, bool isLive, QWidget* parent)
    : QAbstractScrollArea(parent), scheme_(scheme), actions_(std::move(actions)), isLive_(isLive) {
    setObjectName(QStringLiteral("projectList"));
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false);
    setVerticalScrollBarPolicy(isLive_ ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(pitch / 4);
}

void ProjectLibraryList::setRows(const std::vector<ProjectLibraryRow>& rows) {
    rows_ = rows;
    std::set<std::string> listed;
    for (const auto& row : rows_) listed.insert(row.id);
    for (auto it = views_.begin(); it != views_.end();) {
        if (listed.count(it->first)) {
            ++it;
            continue;
        }
        delete it->second;
        it = views_.erase(it);
    }
    for (const auto& row : rows_) {
        auto found = views_.find(row.id);
        if (found != views_.end() && !(found->second->row() == row)) found->second->setRow(row, scheme_);
    }
    updateScrollRange();
    placeVisibleRows();
    viewport()->update();
}

ProjectLibraryRowView* ProjectLibraryList::ensureRow(size_t index) {
    const auto& row = rows_[index];
    auto found = views_.find(row.id);
    if (found != views_.end()) return found->second;
    auto* view = new ProjectLibraryRowView(row, scheme_, actions_, isLive_, viewport());
    views_.emplace(row.id, view);
    return view;
}

ProjectLibraryRowView* ProjectLibraryList::rowView(const std::string& id) {
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].id != id) continue;
        auto* view = ensureRow(i);
        return view;
    }
    return nullptr;
}

std::vector<ProjectLibraryRowView*> ProjectLibraryList::visibleRows() const {
    std::vector<ProjectLibraryRowView*> shown;
    for (const auto& row : rows_) {
        auto found = views_.find(row.id);
        if (found != views_.end() && found->second->isVisible()) shown.push_back(found->second);
    }
    return shown;
}

void ProjectLibraryList::updateScrollRange() {
    int content = int(rows_.size()) * pitch;
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, std::max(0, content - viewport()->height()));
}

void ProjectLibraryList::placeVisibleRows() {
    int top = verticalScrollBar()->value();
    int height = viewport()->height();
    size_t first = size_t(std::max(0, top / pitch));
    size_t end = std::min(rows_.size(), size_t((top + height) / pitch + 1));
    std::set<ProjectLibraryRowView*> placed;
    for (size_t i = first; i < end; ++i) {
        auto* view = ensureRow(i);
        view->setGeometry(0, int(i) * pitch - top, viewport()->width(), ProjectLibraryRowView::rowHeight);
        view->show();
        placed.insert(view);
    }
    for (auto& [id, view] : views_)
        if (!placed.count(view)) view->hide();
}

void ProjectLibraryList::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    int top = verticalScrollBar()->value();
    QColor hair = PMPalette::forScheme(scheme_).hair;
    size_t first = size_t(std::max(0, top / pitch));
    size_t end = std::min(rows_.size(), size_t((top + viewport()->height()) / pitch + 1));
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
