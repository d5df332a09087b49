#pragma once

// Where the focus goes once a dialog another window opened is answered or cancelled. Closing a dialog gives the
// focus to no window by itself: the window manager may pick none (or another program's, or none at all without a
// window manager), and the window the dialog was over stays without a focused control, so Tab does nothing until
// the person leaves it and comes back. So
// the window is activated again and the control that opened the dialog gets the focus back, when it is still shown;
// a control gone meanwhile (a panel made anew while the dialog showed) leaves the focus to the window's own.
//
// The opener is the window's focused control when this is made: a menu item's dialog finds its menu closed by then,
// so the menu's button counts as the opener.
//
// GUI thread only.

#include <QPointer>
#include <QWidget>

namespace App {

class FocusReturn {
public:
    // Notes `window`'s (the window of that widget's) focused control; none for no window.
    explicit FocusReturn(QWidget* window);

    // Activates the window again, the opener focused when it can still take the focus. Nothing when the window has
    // gone or is hidden.
    void giveBack() const;
    // Focuses the opener, when it is still shown in the window and can take the focus, without activating the
    // window (for a part of the window that goes, rather than a dialog: the window keeps the activation it has);
    // false when it cannot.
    bool refocus() const;
    // Gives the focus back once `dialog` is destroyed; at once without one. A list the dialog still shows (the
    // completions of a name just typed, closed only after the key that answered it) holds the keyboard until then,
    // and an activation asked for meanwhile would be lost.
    void giveBackWhenGone(QObject* dialog) const;

private:
    QPointer<QWidget> window_;
    QPointer<QWidget> opener_;
};

} // namespace App
