#include "Editor/Compositor/CaptionDrawing.h"

namespace Editor {

QRect CaptionDrawing::area(double, QSize renderSize) const { return QRect(QPoint(0, 0), renderSize); }

} // namespace Editor
