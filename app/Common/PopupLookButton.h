#pragma once

// A device's name drawn as a pop-up button whether or not it has a menu: the title on one line and a small chevron,
// framed (the popover's look: a `ctrlBg` rounded rectangle with a `ctrlBorder` edge) or borderless (a name in the
// flow of a panel's row). With a menu it opens the menu below itself on a click, the Space key or a screen reader's
// press (never in an event loop of its own), takes the keyboard focus from the Tab key, and reads to a screen
// reader as a button with a menu. Without one (one microphone, the camera) it only shows the name and reads as a
// label with nothing to press. A name too long for its room is cut with an ellipsis, except a framed one with a
// menu, which is as wide as its title needs. Disabled, its title is dimmed and it opens nothing.
//
// GUI thread only.

#include "app/Common/PMPalette.h"

#include <QAbstractButton>

class QMenu;

namespace App {

class PopupLookButton : public QAbstractButton {
public:
    enum class Look { framed, borderless };

    PopupLookButton(const QString& title, const PMPalette& palette, QWidget* parent = nullptr,
                    Look look = Look::framed);

    // Makes the button open `menu` (owned by the button from now on), or nothing when null; a menu set before goes.
    void setMenu(QMenu* menu);
    QMenu* menu() const { return menu_; }
    // Another title (also the accessible name) on the same button.
    void setTitle(const QString& title);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Whether a title too long for the room is cut, rather than the button growing to fit it.
    bool elides() const { return look_ == Look::borderless || menu_ == nullptr; }
    // The room beside the title and the chevron, in points.
    double padding() const;

    const PMPalette& palette_;
    Look look_;
    QMenu* menu_ = nullptr;
};

} // namespace App
