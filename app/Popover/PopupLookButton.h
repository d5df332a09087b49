#pragma once

// A label that looks like a pop-up button: the title on one line and a small chevron, on a `ctrlBg` rounded
// rectangle with a `ctrlBorder` edge. With a menu it opens the menu on a click and is as wide as its title needs;
// without one it only shows the name, cut with an ellipsis when the room is short.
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
