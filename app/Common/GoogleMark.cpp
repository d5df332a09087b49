#include "app/Common/GoogleMark.h"

#include "app/Common/SVGPath.h"

#include <QPainter>
#include <QTransform>

namespace App {

const std::vector<GoogleMark::Entry>& GoogleMark::paths() {
    static const std::vector<Entry> list = {
        {QColor(66, 133, 244),
         QStringLiteral("M17.64 9.2c0-.637-.057-1.251-.164-1.84H9v3.481h4.844c-.209 1.125-.843 2.078-1.796 2.717v2.258"
                        "h2.908c1.702-1.567 2.684-3.874 2.684-6.615Z")},
        {QColor(52, 168, 83),
         QStringLiteral("M9 18c2.43 0 4.467-.806 5.956-2.18l-2.908-2.259c-.806.54-1.837.86-3.048.86-2.344 0-4.328-1.584"
                        "-5.036-3.711H.957v2.332A8.997 8.997 0 0 0 9 18Z")},
        {QColor(251, 188, 5),
         QStringLiteral("M3.964 10.71A5.41 5.41 0 0 1 3.682 9c0-.593.102-1.17.282-1.71V4.958H.957A8.996 8.996 0 0 0 0 9"
                        "c0 1.452.348 2.827.957 4.042l3.007-2.332Z")},
        {QColor(234, 67, 53),
         QStringLiteral("M9 3.58c1.321 0 2.508.454 3.44 1.345l2.582-2.58C13.463.891 11.426 0 9 0A8.997 8.997 0 0 0 .957"
                        " 4.958L3.964 7.29C4.672 5.163 6.656 3.58 9 3.58Z")},
    };
    return list;
}

void GoogleMark::paint(QPainter& painter, const QRectF& frame) {
    double side = std::min(frame.width(), frame.height());
    if (side <= 0) return;
    QPointF corner(frame.center().x() - side / 2, frame.center().y() - side / 2);
    double scale = side / 18.0;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (const Entry& entry : paths()) {
        QPainterPath path = SVGPath::build(entry.d);
        path.setFillRule(Qt::WindingFill);
        painter.fillPath(QTransform::fromScale(scale, scale).map(path).translated(corner), entry.color);
    }
    painter.restore();
}

GoogleMark::GoogleMark(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(18, 18);
}

void GoogleMark::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, QRectF(rect()));
}

} // namespace App
