#include "app/Overlays/HUDButton.h"

#include "app/Overlays/HUDDrawing.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace App {

namespace {

constexpr int symbolSide = 33;
// The plain style's only pressed effect: the content dims while held.
constexpr double pressedOpacity = 0.55;

QString labelFor(HUDButton::Kind kind) {
    switch (kind) {
    case HUDButton::Kind::discard:
        return QStringLiteral("Discard recording");
    case HUDButton::Kind::pause:
        return QStringLiteral("Pause");
    case HUDButton::Kind::resume:
        return QStringLiteral("Resume");
    case HUDButton::Kind::stop:
        return QStringLiteral("Stop recording");
    }
    return {};
}

QFont stopFont() { return HUDDrawing::hudFont(13, QFont::DemiBold); }

} // namespace

HUDButton::HUDButton(Kind kind, QWidget* parent) : QAbstractButton(parent), kind_(kind) {
    setFocusPolicy(Qt::NoFocus);
    if (kind_ == Kind::stop) setText(QStringLiteral("Stop"));
    setKind(kind);
    resize(sizeHint());
}

void HUDButton::setKind(Kind kind) {
    const bool changed = kind != kind_;
    kind_ = kind;
    setToolTip(labelFor(kind));
    setAccessibleName(kind == Kind::stop ? text() : labelFor(kind));
    setAccessibleDescription(kind == Kind::stop ? labelFor(kind) : QString());
    if (changed) update();
}

QSize HUDButton::sizeHint() const {
    if (kind_ != Kind::stop) return {symbolSide, symbolSide};
    // Padding 15 on each side around a 10-point square, a gap of 7 and the label; 8 above and below.
    const double width = 15 + 10 + 7 + HUDDrawing::textWidth(text(), stopFont()) + 15;
    const double height = QFontMetricsF(stopFont()).height() + 16;
    return {int(std::ceil(width)), int(std::ceil(height))};
}

void HUDButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    if (isDown()) painter.setOpacity(pressedOpacity);
    if (kind_ == Kind::stop)
        paintStop(painter);
    else
        paintSymbol(painter);
}

void HUDButton::paintSymbol(QPainter& p) const {
    using namespace HUDDrawing;
    p.setBrush(withOpacity(ink, 0.85));
    const QPointF c = QRectF(rect()).center();
    switch (kind_) {
    case Kind::discard: // a bin under its lid
        p.drawRect(QRectF(c.x() - 6, c.y() - 6, 12, 1.5));
        p.drawRect(QRectF(c.x() - 2, c.y() - 8, 4, 1.5));
        p.drawRoundedRect(QRectF(c.x() - 4.5, c.y() - 3.5, 9, 10), 1.5, 1.5);
        break;
    case Kind::pause:
        p.drawRoundedRect(QRectF(c.x() - 5, c.y() - 6, 3.5, 12), 1, 1);
        p.drawRoundedRect(QRectF(c.x() + 1.5, c.y() - 6, 3.5, 12), 1, 1);
        break;
    case Kind::resume: {
        QPainterPath triangle;
        triangle.moveTo(c.x() - 4, c.y() - 6);
        triangle.lineTo(c.x() + 6, c.y());
        triangle.lineTo(c.x() - 4, c.y() + 6);
        triangle.closeSubpath();
        p.drawPath(triangle);
        break;
    }
    case Kind::stop:
        break;
    }
}

void HUDButton::paintStop(QPainter& p) const {
    using namespace HUDDrawing;
    const QRectF box(rect());
    p.setBrush(accent);
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    p.setBrush(onAccent);
    p.drawRoundedRect(QRectF(15, box.center().y() - 5, 10, 10), 2.5, 2.5);
    p.setPen(onAccent);
    p.setFont(stopFont());
    p.drawText(box.adjusted(15 + 10 + 7, 0, -15, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
}

} // namespace App
