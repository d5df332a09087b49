#pragma once

// The pointer over the editor's clickable controls: the pointing hand, or a given cursor (the timeline's resize
// band shows the up-and-down one). Qt sets a widget's cursor while the pointer is over it and restores the one
// before when it leaves, which is all the controls ask for: they keep no hover look of their own.
//
// GUI thread only.

#include <Qt>

class QWidget;

namespace App {

void pointerCursor(QWidget* widget, Qt::CursorShape shape = Qt::PointingHandCursor);

} // namespace App
