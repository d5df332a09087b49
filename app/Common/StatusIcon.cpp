#include "app/Common/StatusIcon.h"

#include "app/Common/PMPalette.h"

#include <QIconEngine>
#include <QPainter>

#include <algorithm>

namespace App::StatusIcon {

namespace {

class RecordSymbolEngine : public QIconEngine {
public:
    RecordSymbolEngine(QColor colour, State state) : colour_(colour), state_(state) {}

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
        const bool recording = state_ == State::recording;
        painter->setBrush(recording ? PMPalette::light().danger : colour_);
        // Recording, the dot fills most of the ring: a small red dot alone is hard to see on a busy panel.
        qreal dot = side * (recording ? 0.2 : 0.3);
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

    QIconEngine* clone() const override { return new RecordSymbolEngine(colour_, state_); }

private:
    QColor colour_;
    State state_;
};

} // namespace

QIcon make(const QColor& colour, State state) { return QIcon(new RecordSymbolEngine(colour, state)); }

} // namespace App::StatusIcon
