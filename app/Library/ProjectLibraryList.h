#pragma once

// The library's list of rows, each followed by a hair line inset 24 from the leading edge. Rows are made only
// when they first scroll into view and then kept per project id for as long as the project is listed, so a
// library of hundreds of projects opens with one screen of rows, and a row's rename survives every new state.
// A still image (not live) neither scrolls nor shows scroll bars.
//
// Main thread.

#include "app/Common/PMPalette.h"
#include "app/Library/ProjectLibraryActions.h"

#include <QAbstractScrollArea>

#include <map>
#include <string>
#include <vector>

namespace App {

class ProjectLibraryRowView;

class ProjectLibraryList : public QAbstractScrollArea {
public:
    ProjectLibraryList(ColorScheme scheme, ProjectLibraryActions actions, bool isLive, QWidget* parent = nullptr);

    void setRows(const std::vector<ProjectLibraryRow>& rows);
    // The row view of a project, made now when it has not been shown yet; null when the project is not listed.
    ProjectLibraryRowView* rowView(const std::string& id);
    // The row views on screen, top to bottom.
    std::vector<ProjectLibraryRowView*> visibleRows() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    static constexpr int pitch = 141; // a row and its line

    ProjectLibraryRowView* ensureRow(size_t index);
    void updateScrollRange();
    void placeVisibleRows();

    ColorScheme scheme_;
    ProjectLibraryActions actions_;
    bool isLive_;
    std::vector<ProjectLibraryRow> rows_;
    std::map<std::string, ProjectLibraryRowView*> views_;
};

} // namespace App
