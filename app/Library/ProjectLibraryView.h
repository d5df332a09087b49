#pragma once

// The whole content of the project library window, drawn from one ProjectLibraryViewState and sending every
// action through one ProjectLibraryActions record: the title bar (icon, name, search field, "New Recording"),
// the header ("All projects", the count of the projects the search leaves, the sort menu), a hair line, then the list
// of projects or, while the library holds none, the welcome panel; a search that leaves none says so where the list
// would be. The interrupted-take notice lies over the bottom. A screen reader hears the header in the list's name:
// "All projects, 10 projects", or "All projects, 2 of 10 projects" with a search.
//
// Live (the application's window) it scrolls and has a search field and a sort menu; for a still image it draws
// the window buttons the window manager would, the search text as plain text, the sort as a label, and rows that
// do not scroll. `setState` updates the view in place, so the typed search text, the focus and a rename in
// progress survive each new state. A shared state is kept as it is, not copied: a library of thousands of rows
// costs the main thread nothing to hand over.
//
// Tab and Shift+Tab go through the window's controls in the order they were made, with the list as one stop that
// hands the focus to a row and takes it back after the last row or before the first (ProjectLibraryList): rows made
// late, as they scroll into view, are never reached out of turn. Return or Enter in the search field opens the
// project when the search leaves one row, and otherwise takes the focus to the first row, from where the arrows go
// on.
//
// Main thread.

#include "app/Common/PMPalette.h"
#include "app/Library/ProjectLibraryActions.h"

#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;

namespace App {

class AnchoredButton;
class InterruptedToastView;
class LibraryButton;
class ProjectLibraryList;

class ProjectLibraryView : public QWidget {
public:
    ProjectLibraryView(ProjectLibraryViewState state, ProjectLibraryActions actions, bool isLive, ColorScheme scheme,
                       QWidget* parent = nullptr);

    void setState(ProjectLibraryViewState state);
    void setState(std::shared_ptr<const ProjectLibraryViewState> state);
    // Redraws everything in the other palette (rows are made anew).
    void setScheme(ColorScheme scheme);
    // A line under the header saying why the window is there; none hides it.
    void setNotice(std::optional<QString> notice);

    const ProjectLibraryViewState& state() const { return *state_; }
    ProjectLibraryList* list() const { return list_; }
    QLineEdit* searchField() const { return searchEdit_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    const PMPalette& palette() const { return PMPalette::forScheme(scheme_); }
    void build();
    void buildTitleBar();
    void buildHeader();
    void buildEmptyState();
    void buildNoMatches();
    void updateToast();
    void relayout();
    void paintTitleBar(QPainter& painter);
    void paintHeader(QPainter& painter);
    void paintEmptyState(QPainter& painter);

    std::shared_ptr<const ProjectLibraryViewState> state_;
    ProjectLibraryActions actions_;
    bool isLive_;
    ColorScheme scheme_;
    std::optional<QString> notice_;

    QLineEdit* searchEdit_ = nullptr;
    AnchoredButton* newRecording_ = nullptr;
    LibraryButton* sort_ = nullptr;
    ProjectLibraryList* list_ = nullptr;
    AnchoredButton* startRecording_ = nullptr;
    QLabel* noMatches_ = nullptr; // a `ReaderStatus`: a screen reader speaks it as it shows
    InterruptedToastView* toast_ = nullptr;
};

// The window's content for a still image: not live, actions that do nothing, 940 × 640.
std::unique_ptr<QWidget> makeProjectLibraryStill(const ProjectLibraryViewState& state, ColorScheme scheme);
// The same with the keyboard's focus on the open control of the row at `row`, as Tab or Down leaves it.
std::unique_ptr<QWidget> makeProjectLibraryStillWithFocus(const ProjectLibraryViewState& state, ColorScheme scheme,
                                                          size_t row);

} // namespace App
