#pragma once

// One project of the library list: the thumbnail, the title and meta line (together the block a click opens),
// the badge, and the "Copy link" and trash buttons; a context menu with the project's commands; and the in-place
// rename, the only state the row owns. The list keeps one row per project id and hands it each new row value,
// so a rename in progress survives a new library state (a finished probe, a search).
//
// Keys: the block is the row's first control and takes the focus from the keyboard, never from a click; a screen
// reader reads it by the project's title and describes it by the rest of the row (length, meta line, badge).
// Return or Enter on it opens the project, as a click does; the Delete key on any of the row's buttons asks to
// delete the project, as the trash button does. Moving between rows is the list's (ProjectLibraryList). The focused
// block shows a ring of the palette's accent around the thumbnail and texts.
//
// Rename: "Rename" puts a field holding the current title in the title's place and focuses it. Return, or the
// field losing the focus, sends `rename` once with the text exactly as typed; Escape ends it without a call. Ended
// with Return or Escape, the focus goes back to the block. A still image (not live) never shows the field.
//
// Main thread.

#include "app/Common/PMPalette.h"
#include "app/Library/ProjectLibraryActions.h"

#include <QWidget>

#include <vector>

class QAbstractButton;
class QLineEdit;
class QMenu;

namespace App {

class LibraryBadgeView;
class LibraryButton;
class LibraryThumbnail;

class ProjectLibraryRowView : public QWidget {
public:
    static constexpr int rowHeight = 140;

    ProjectLibraryRowView(ProjectLibraryRow row, ColorScheme scheme, ProjectLibraryActions actions, bool isLive,
                          QWidget* parent = nullptr);
    // A row that goes while its title field has the focus sends no rename: its project is gone.
    ~ProjectLibraryRowView() override;

    const ProjectLibraryRow& row() const { return row_; }
    void setRow(ProjectLibraryRow row, ColorScheme scheme);
    void setActions(ProjectLibraryActions actions) { actions_ = std::move(actions); }

    // The block: the thumbnail and texts, which a click, Return or Enter opens.
    QAbstractButton* openButton() const;
    // The controls the keyboard moves through, in their order on screen: the block, the title field while it shows,
    // "Copy link" when the project has a live link, the trash button.
    std::vector<QWidget*> tabControls() const;

    bool isEditing() const { return isEditing_; }
    void beginRename();
    // The menu the row offers on a secondary click (its items are named for tests).
    QMenu* makeContextMenu();
    LibraryThumbnail* thumbnail() const { return thumbnail_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const PMPalette& palette() const { return PMPalette::forScheme(scheme_); }
    void showTitle();
    void showFocusColors();
    void rebuildBadge();
    void rebuildCopyLink();
    void relayout();
    void commitRename();
    void cancelRename();
    void hideTitleField();

    ProjectLibraryRow row_;
    ColorScheme scheme_;
    ProjectLibraryActions actions_;
    bool isLive_;
    bool isEditing_ = false;

    LibraryButton* block_ = nullptr; // the thumbnail and texts: a click opens the project
    LibraryThumbnail* thumbnail_ = nullptr;
    QLineEdit* titleField_ = nullptr;
    LibraryBadgeView* badge_ = nullptr;
    LibraryButton* copyLink_ = nullptr;
    LibraryButton* trash_ = nullptr;
};

} // namespace App
