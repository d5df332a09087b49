#pragma once

// Where a menu opens. A menu a control opens shows under it, or over it where the screen has no room below, whether
// a click or a key opened it; a menu that opens where a click was (the editor's add and speed menus, a right click)
// opens at the pointer only when the pointer opened it. A key (Space, Return, a screen reader's press) opens it at
// its control, where the person's eyes and the reader's focus are, however far the pointer rests.
//
// GUI thread only.

#include <QPoint>
#include <QRect>
#include <QSize>

class QMenu;
class QWidget;

namespace App::MenuPlacement {

// The top left of a menu of `menu` size opened from a control at `control` (global), within the screen's `area`:
// under the control from its left edge, or over it where there is no room below; moved in to stay on screen.
QPoint nextTo(const QRect& control, QSize menu, const QRect& area);

// From now on, notes whether the pointer or the keyboard gave the application's last input. Cheap; call it before a
// view's first menu can open (the views that open menus at the pointer call it as they are made).
void watchInput();
// Whether the last input was a pointer's button: press, release or double click. False before any input.
bool pointerOpened();

// Opens `menu` next to `control` (see `nextTo`).
void openNextTo(QMenu& menu, const QWidget& control);
// Opens `menu` at the pointer when the pointer opened it, else next to `control` (at the pointer when none).
void openWhereAsked(QMenu& menu, const QWidget* control);

} // namespace App::MenuPlacement
