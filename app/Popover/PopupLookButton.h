#pragma once

// A device's name in the popover, drawn as a pop-up button whether or not it has a menu: the title on one line and a
// small chevron, on a `ctrlBg` rounded rectangle with a `ctrlBorder` edge. With a menu it opens the menu on a click,
// is as wide as its title needs and reads to a screen reader as a button with a menu. Without one (one microphone,
// the camera) it only shows the name, cut with an ellipsis when the room is short, and reads as a label with nothing
// to press.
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
    const PMPalette& palette_;
    QMenu* menu_ = nullptr;
};

} // namespace App
