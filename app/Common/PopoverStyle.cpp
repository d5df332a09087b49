#include "app/Common/PopoverStyle.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace App::PopoverStyle {

void paintControl(QWidget& control, const std::function<void(QPainter&)>& draw) {
    QPainter painter(&control);
    painter.setRenderHint(QPainter::Antialiasing);
    if (control.isEnabled()) {
        draw(painter);
        return;
    }
    const qreal ratio = control.devicePixelRatioF();
    QImage layer(control.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        QPainter layerPainter(&layer);
        layerPainter.setRenderHint(QPainter::Antialiasing);
        draw(layerPainter);
    }
    painter.setOpacity(disabledOpacity);
    painter.drawImage(QPointF(0, 0), layer);
}

void focusRing(QPainter& painter, const QPainterPath& shape, const QColor& ink) {
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.strokePath(shape, QPen(ink, 1, Qt::DotLine));
    painter.restore();
}

void focusRing(QPainter& painter, const QRectF& area, double radius, const QColor& ink) {
    QPainterPath shape;
    shape.addRoundedRect(area, radius, radius);
    focusRing(painter, shape, ink);
}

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
