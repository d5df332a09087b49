#pragma once

// A device's name in the popover. With a menu it looks like a pop-up button (the title on one line and a small
// chevron, on a `ctrlBg` rounded rectangle with a `ctrlBorder` edge), opens the menu on a click, is as wide as its
// title needs and reads to a screen reader as a button with a menu. Without one it offers nothing to open: it shows
// the name as plain text, cut with an ellipsis when the room is short, and reads as a label.
//
// GUI thread only.

#include "app/Common/PMPalette.h"

#include <QAbstractButton>

class QMenu;

namespace App {

class PopupLookButton : public QAbstractButton {
public:
    PopupLookButton(const QString& title, const PMPalette& palette, QWidget* parent = nullptr);

    // Makes the button open `menu` (owned by the button) below itself.
    void setMenu(QMenu* menu);
    QMenu* menu() const { return menu_; }
    // Another title (also the accessible name) on the same button.
    void setTitle(const QString& title);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintPopup(QPainter& painter) const;

    const PMPalette& palette_;
    QMenu* menu_ = nullptr;
};

} // namespace App
