#include "app/UI/StatusIcon.h"

#include <QIconEngine>
#include <QPainter>

#include <algorithm>

namespace App::StatusIcon {

namespace {

class RecordSymbolEngine : public QIconEngine {
public:
    explicit RecordSymbolEngine(QColor colour) : colour_(colour) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        qreal side = std::min(rect.width(), rect.height());
        QRectF square(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2, side, side);
        qreal ring = std::max<qreal>(1.0, side / 11);
        painter->setPen(QPen(colour_, ring));
        painter->setBrush(Qt::NoBrush);
        qreal inset = side * 0.08 + ring / 2;
        painter->drawEllipse(square.adjusted(inset, inset, -inset, -inset));
        painter->setPen(Qt::NoPen);
        painter->setBrush(colour_);
        qreal dot = side * 0.3;
        painter->drawEllipse(square.adjusted(dot, dot, -dot, -dot));
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paint(&painter, QRect(QPoint(), size), mode, state);
        painter.end();
        return QPixmap::fromImage(image);
    }

    QIconEngine* clone() const override { return new RecordSymbolEngine(colour_); }

private:
    QColor colour_;
};

} // namespace

QIcon make(const QColor& colour) { return QIcon(new RecordSymbolEngine(colour)); }

} // namespace App::StatusIcon
