#pragma once

// The library's list of rows, each followed by a hair line inset 24 from the leading edge. Rows are made only
// when they first scroll into view, or when the keyboard's focus reaches them, and then kept per project id for as
// long as the project is listed, so a library of hundreds of projects opens with one screen of rows, and a row's
// rename, its focus and a press on it survive every new state. A new list is kept as it is given, shared, and costs
// the row views made so far: the place of every project is looked up anew only when the projects or their order
// changed. A still image (not live) neither scrolls nor shows scroll bars.
//
// Keys. Tab and Shift+Tab go through a row's controls and on to the next or previous row, and out of the list after
// the last and before the first; Up and Down go to the row below or above, Page Up and Page Down a screen of rows,
// Home and End to the first and last row, each to the row's open control (keys in the title field are the
// field's). The list scrolls so that the row with the focus is wholly in view. In the window's Tab order the list
// is one stop (ProjectLibraryView), which takes the focus only to hand it on: to the row that had it last while
// that row is in view, else to the first row in view (its first control) when Tab comes from before the list, or
// the last row in view (its last control) when Shift+Tab comes from after it. The row with the focus stays shown
// while it is scrolled out of view or moved by a new state, so the focus stays in it; when its project goes, the
// focus goes to the row that takes its place, or to the new last row.
//
// A screen reader meets the list as a list named by its heading and count (ProjectLibraryView names it), holding
// every listed project as an item in the list's order, on screen or not: the rows not made yet are made when the
// reader asks for them, and an item out of view reads as off screen (ProjectLibraryListReading, which the view
// installs).
//
// Main thread.

#include "app/Common/PMPalette.h"
#include "app/Library/ProjectLibraryActions.h"

#include <QAbstractScrollArea>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace App {

class ProjectLibraryRowView;

class ProjectLibraryList : public QAbstractScrollArea {
public:
    ProjectLibraryList(ColorScheme scheme, ProjectLibraryActions actions, bool isLive, QWidget* parent = nullptr);

    void setRows(std::shared_ptr<const std::vector<ProjectLibraryRow>> rows);
    // The rows listed, as they were given.
    const std::shared_ptr<const std::vector<ProjectLibraryRow>>& rows() const { return rows_; }
    // The row view of a project, made now when it has not been shown yet; null when the project is not listed.
    ProjectLibraryRowView* rowView(const std::string& id);
    // The row views on screen, top to bottom.
    std::vector<ProjectLibraryRowView*> visibleRows() const;
    // Gives the focus to the open control of the row at `index` (made now when needed), scrolled into view.
    void focusRow(size_t index, Qt::FocusReason reason = Qt::OtherFocusReason);

    // The rows listed, in order; the row view at `index` (below rowCount()), made now when needed; where a row view
    // stands among them, none for a row no longer listed.
    size_t rowCount() const { return rows_->size(); }
    ProjectLibraryRowView* rowViewAt(size_t index) { return ensureRow(index); }
    std::optional<size_t> rowIndex(const ProjectLibraryRowView& view) const;
    // The place of the row at `index` in the viewport, shown or not, and whether any of it is on screen.
    QRect rowPlace(size_t index) const { return rowGeometry(index); }
    bool rowOnScreen(size_t index) const;
    // The row under a point of the viewport.
    std::optional<size_t> rowAt(QPoint inViewport) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    static constexpr int pitch = 141; // a row and its line

    ProjectLibraryRowView* ensureRow(size_t index);
    void updateScrollRange();
    void placeVisibleRows();
    QRect rowGeometry(size_t index) const;
    void scrollToRow(size_t index);
    void focusControl(size_t index, bool lastControl, Qt::FocusReason reason);
    // The listed row that holds `widget`.
    std::optional<size_t> rowIndexOf(const QWidget* widget) const;
    std::optional<size_t> keyTarget(int key, size_t from) const;
    bool whollyInView(size_t index) const;

    ColorScheme scheme_;
    ProjectLibraryActions actions_;
    bool isLive_;
    std::shared_ptr<const std::vector<ProjectLibraryRow>> rows_ = std::make_shared<std::vector<ProjectLibraryRow>>();
    std::unordered_map<std::string, size_t> indexes_; // of each listed project in rows_
    std::map<std::string, ProjectLibraryRowView*> views_;
    std::vector<ProjectLibraryRowView*> shown_;
    std::string current_; // the project whose row last had the focus
};

} // namespace App
