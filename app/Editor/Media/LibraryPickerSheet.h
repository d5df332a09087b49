#pragma once

// The sheet that adds another recording of the project library as a clip: a title with Cancel, a search field
// that narrows the recordings by title as one types, and a grid of cards (columns at least 180 wide), or a message
// when there is nothing to show. A click on a card chooses it; Cancel and Escape close without choosing. A fixed
// 640 × 480 on the `surface` colour.
//
// The recordings arrive once per showing (`setRecordings`, after the caller read them off the main thread);
// before they do, the grid is empty and no message shows. Main thread.

#include "app/Common/PMPalette.h"
#include "app/Editor/Media/LibraryPickerRecording.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLineEdit;
class QScrollArea;

namespace App {

class LibraryButton;
class LibraryPickerCard;

struct LibraryPickerActions {
    std::function<void(const LibraryPickerRecording&)> choose;
    std::function<void()> cancel;
};

class LibraryPickerSheet : public QWidget {
public:
    static constexpr int sheetWidth = 640;
    static constexpr int sheetHeight = 480;

    LibraryPickerSheet(LibraryPickerActions actions, const PMPalette& palette, QWidget* parent = nullptr);

    void setRecordings(std::vector<LibraryPickerRecording> recordings);
    void setSearch(const QString& text);
    // The cards shown now, in order.
    const std::vector<LibraryPickerCard*>& cards() const { return cards_; }
    // The empty-state message, or empty while the grid shows (or the list has not arrived).
    QString message() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuildGrid();
    void layOutGrid();

    LibraryPickerActions actions_;
    const PMPalette& palette_;
    std::optional<std::vector<LibraryPickerRecording>> recordings_;
    QLineEdit* search_ = nullptr;
    LibraryButton* cancel_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* grid_ = nullptr;
    std::vector<LibraryPickerCard*> cards_;
};

} // namespace App
