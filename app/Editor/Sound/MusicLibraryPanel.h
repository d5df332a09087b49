#pragma once

// The editor's music library: a title; the loading line, the failure with "Try again", or the search field, mood
// chips, last problem and track list; and the public-domain notice at the foot.
//
// A view of a `MusicLibraryPanelState` and a `MusicLibraryPanelActions` record: `setState` replaces what it shows.
// Controls are real buttons and a line edit (names for tests and screen readers); they are made again only when
// the state's structure changes (the rows, the chips, the load state or the problem), so a preview's progress
// ticking ten times a second repaints without taking the keyboard focus away. Its height follows its width
// (`heightForWidth`); the sheet around it scrolls.
//
// Main thread.

#include "app/Common/PMPalette.h"
#include "app/Editor/Sound/MusicLibraryPanelState.h"

#include <QFont>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

class QLineEdit;

namespace App {

class LibraryButton;

class MusicLibraryPanel : public QWidget {
public:
    MusicLibraryPanel(MusicLibraryPanelState state, MusicLibraryPanelActions actions, const PMPalette& palette,
                      QWidget* parent = nullptr);
    ~MusicLibraryPanel() override;

    void setState(MusicLibraryPanelState state);
    const MusicLibraryPanelState& state() const { return state_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // One piece of painting at a place the layout found.
    using Stroke = std::function<void(QPainter&)>;

    void rebuildControls();
    void removeControls();
    void addRetryButton();
    void showSearchField();
    void addClearSearchButton();
    void addMoodChip(const MusicLibraryPanelState::Chip& chip);
    void addTrackButtons(size_t i);
    double layOut(double width, bool place);
    double layOutLoaded(double y, double width, bool place);
    double layOutRow(size_t index, double y, double width, bool place);
    double layOutText(const QString& text, const QFont& font, const QColor& colour, double y, double width, bool place);
    bool structureChanged(const MusicLibraryPanelState& next) const;
    bool showsSpinner() const;

    MusicLibraryPanelState state_;
    MusicLibraryPanelActions actions_;
    const PMPalette& palette_;
    QLineEdit* search_ = nullptr;
    LibraryButton* clear_ = nullptr;
    LibraryButton* retry_ = nullptr;
    std::vector<LibraryButton*> chips_;
    std::vector<LibraryButton*> previews_;
    std::vector<LibraryButton*> adds_;
    std::vector<Stroke> strokes_;
    QTimer spinnerTimer_;
};

} // namespace App
