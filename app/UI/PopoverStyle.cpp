#include "app/UI/PopoverStyle.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace App::PopoverStyle {

QLabel* label(const QString& text, const QFont& font, const QColor& color, QWidget* parent, bool wraps) {
    auto* made = new QLabel(text, parent);
    made->setFont(font);
    QPalette palette = made->palette();
    palette.setColor(QPalette::WindowText, color);
    made->setPalette(palette);
    made->setWordWrap(wraps);
    made->setTextFormat(Qt::PlainText);
    made->setAttribute(Qt::WA_TranslucentBackground);
    return made;
}

void roundedRect(QPainter& painter, const QRectF& rect, double radius, const QColor& fill, const QColor& line,
                 double lineWidth) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(rect, radius, radius);
    if (lineWidth > 0 && line.alpha() > 0) {
        // Inside the edge: the stroke's centre line runs half its width in.
        QRectF inner = rect.adjusted(lineWidth / 2, lineWidth / 2, -lineWidth / 2, -lineWidth / 2);
        double innerRadius = std::max(0.0, radius - lineWidth / 2);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(line, lineWidth));
        painter.drawRoundedRect(inner, innerRadius, innerRadius);
    }
    painter.restore();
}

} // namespace App::PopoverStyle
