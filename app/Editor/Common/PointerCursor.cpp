#include "app/Editor/Common/PointerCursor.h"

#include <QWidget>

namespace App {

void pointerCursor(QWidget* widget, Qt::CursorShape shape) { widget->setCursor(shape); }

} // namespace App
