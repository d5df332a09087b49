#include "app/Library/LibraryPaint.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace App::LibraryPaint {

namespace {

// Symbols are drawn in a unit square (0..1), scaled to the glyph height a font of the given size would have.
double symbolSide(double designPoints) { return designPoints * 1.05; }

QPainterPath playPath() {
    QPainterPath path;
    path.moveTo(0.22, 0.08);
    path.lineTo(0.92, 0.5);
    path.lineTo(0.22, 0.92);
    path.closeSubpath();
    return path;
}

QPainterPath warningPath() {
    QPainterPath triangle;
    triangle.moveTo(0.5, 0.04);
    triangle.lineTo(0.98, 0.92);
    triangle.lineTo(0.02, 0.92);
    triangle.closeSubpath();
    QPainterPath cut;
    cut.addRoundedRect(QRectF(0.44, 0.3, 0.12, 0.36), 0.05, 0.05);
    cut.addEllipse(QRectF(0.435, 0.72, 0.13, 0.13));
    return triangle.subtracted(cut);
}

void strokeSymbol(QPainter& painter, Symbol symbol, double width) {
    QPen pen(painter.brush().color(), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    switch (symbol) {
    case Symbol::magnifyingGlass:
        painter.drawEllipse(QRectF(0.08, 0.08, 0.6, 0.6));
        painter.drawLine(QPointF(0.6, 0.6), QPointF(0.92, 0.92));
        break;
    case Symbol::chevronDown:
        painter.drawPolyline(QPolygonF({QPointF(0.15, 0.35), QPointF(0.5, 0.7), QPointF(0.85, 0.35)}));
        break;
    case Symbol::xmark:
        painter.drawLine(QPointF(0.15, 0.15), QPointF(0.85, 0.85));
        painter.drawLine(QPointF(0.85, 0.15), QPointF(0.15, 0.85));
        break;
    case Symbol::link:
        painter.drawRoundedRect(QRectF(0.05, 0.32, 0.5, 0.36), 0.18, 0.18);
        painter.drawRoundedRect(QRectF(0.45, 0.32, 0.5, 0.36), 0.18, 0.18);
        break;
    case Symbol::trash:
        painter.drawLine(QPointF(0.1, 0.2), QPointF(0.9, 0.2));
        painter.drawPolyline(
            QPolygonF({QPointF(0.36, 0.2), QPointF(0.4, 0.06), QPointF(0.6, 0.06), QPointF(0.64, 0.2)}));
        painter.drawPolyline(
            QPolygonF({QPointF(0.2, 0.2), QPointF(0.26, 0.94), QPointF(0.74, 0.94), QPointF(0.8, 0.2)}));
        painter.drawLine(QPointF(0.42, 0.38), QPointF(0.42, 0.76));
        painter.drawLine(QPointF(0.58, 0.38), QPointF(0.58, 0.76));
        break;
    case Symbol::recordCircle:
        painter.drawEllipse(QRectF(0.06, 0.06, 0.88, 0.88));
        painter.setPen(Qt::NoPen);
        painter.setBrush(pen.color());
        painter.drawEllipse(QRectF(0.3, 0.3, 0.4, 0.4));
        break;
    case Symbol::playRectangle:
        painter.drawRoundedRect(QRectF(0.04, 0.16, 0.92, 0.68), 0.12, 0.12);
        painter.setPen(Qt::NoPen);
        painter.setBrush(pen.color());
        painter.drawPath(QTransform::fromTranslate(0.3, 0.32).scale(0.4, 0.36).map(playPath()));
        break;
    default:
        break;
    }
}

} // namespace

void drawSymbol(QPainter& painter, Symbol symbol, const QRectF& box, double designPoints, const QColor& colour) {
    double side = symbolSide(designPoints);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.center().x() - side / 2, box.center().y() - side / 2);
    painter.scale(side, side);
    painter.setBrush(colour);
    painter.setPen(Qt::NoPen);
    if (symbol == Symbol::play) {
        painter.drawPath(playPath());
    } else if (symbol == Symbol::warningTriangle) {
        painter.drawPath(warningPath());
    } else {
        strokeSymbol(painter, symbol, std::max(1.4, designPoints / 9.0) / side);
    }
    painter.restore();
}

void roundedRect(QPainter& painter, const QRectF& rect, double radius, const QColor& fill, const QColor& stroke) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(rect, radius, radius);
    if (stroke.isValid()) {
        painter.setPen(QPen(stroke, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    }
    painter.restore();
}

} // namespace App::LibraryPaint
