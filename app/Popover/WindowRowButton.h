#pragma once

// A window of the popover's window list: a window symbol, the title on one line (cut when too long) over the
// application's name, on an `s2` rounded rectangle when selected. The whole row takes the click. A screen reader
// reads it as an option, checked when selected.
//
// GUI thread only.

#include "app/Common/AccessibleChoice.h"
#include "app/Common/PMPalette.h"
#include "app/Popover/PopoverViewState.h"

#include <QAbstractButton>

namespace App {

class WindowRowButton : public QAbstractButton, public AccessibleChoice {
public:
    WindowRowButton(PopoverViewState::WindowRow row, const PMPalette& palette, QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isAccessibleChosen() const override { return row_.isSelected; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The room the texts have in a row `width` wide.
    double textWidth(int width) const;
    QRectF appNameRect(double left, double top, double width) const;

    PopoverViewState::WindowRow row_;
    const PMPalette& palette_;
};

} // namespace App
