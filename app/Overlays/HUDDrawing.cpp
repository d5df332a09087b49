#include "app/Overlays/HUDDrawing.h"

#include "app/Common/PMFont.h"

#include <QFontMetricsF>

namespace App::HUDDrawing {

const QColor accent(255, 122, 92);
const QColor accentText(255, 147, 119);
const QColor ink(246, 243, 240);
const QColor onAccent(27, 18, 7);
const QColor hair(58, 53, 50);

QColor withOpacity(QColor color, double opacity) {
    color.setAlphaF(float(opacity));
    return color;
}

QFont hudFont(double size, QFont::Weight weight, bool monospaced) {
    QFont font;
    if (monospaced) font.setFamily(QStringLiteral("monospace")), font.setStyleHint(QFont::Monospace);
    font.setPointSizeF(PMFont::qtPointSize(size));
    font.setWeight(weight);
    return font;
}

double textWidth(const QString& text, const QFont& font) { return QFontMetricsF(font).horizontalAdvance(text); }

} // namespace App::HUDDrawing
