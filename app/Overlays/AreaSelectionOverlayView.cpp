#include "app/Overlays/AreaSelectionOverlayView.h"

#include "CaptureEngine/Screen/AreaCapture.h"
#include "app/Common/PMFont.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace App {

using Platform::Point;
using Platform::Rect;
using Platform::Size;

namespace AreaOverlayDrawing {

const QColor coral = QColor::fromRgbF(1.0f, 122 / 255.0f, 92 / 255.0f);
const QColor dim = QColor::fromRgbF(8 / 255.0f, 6 / 255.0f, 10 / 255.0f, 0.6f);
const QColor startInk = QColor::fromRgb(27, 18, 7);
constexpr double drawThreshold = 4;
constexpr double handleHitSide = 24;

QColor white(double opacity) { return QColor::fromRgbF(1, 1, 1, float(opacity)); }
QColor black(double opacity) { return QColor::fromRgbF(0, 0, 0, float(opacity)); }

QFont overlayFont(double size, QFont::Weight weight = QFont::Normal, bool monospaced = false) {
    QFont f;
    if (monospaced) f.setStyleHint(QFont::Monospace), f.setFamily(QStringLiteral("monospace"));
    f.setPointSizeF(PMFont::qtPointSize(size));
    f.setWeight(weight);
    return f;
}

QRectF qt(Rect r) { return {r.x, r.y, r.width, r.height}; }

// A stroke that lies wholly inside the rectangle.
void strokeInside(QPainter& p, QRectF r, double width, const QColor& color, double radius = 0) {
    p.setPen(QPen(color, width));
    p.setBrush(Qt::NoBrush);
    const double inset = width / 2;
    const QRectF inner = r.adjusted(inset, inset, -inset, -inset);
    if (radius > 0)
        p.drawRoundedRect(inner, std::max(radius - inset, 0.0), std::max(radius - inset, 0.0));
    else
        p.drawRect(inner);
}

void fillRounded(QPainter& p, QRectF r, double radius, const QColor& color) {
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(r, radius, radius);
}

// A text chip centred on a point: the text with horizontal and vertical padding over a rounded backing.
void chip(QPainter& p, QPointF centre, const QString& text, const QFont& f, const QColor& ink, QSizeF padding,
          double radius, const QColor& backing) {
    const QFontMetricsF metrics(f);
    const QSizeF size(metrics.horizontalAdvance(text) + 2 * padding.width(), metrics.height() + 2 * padding.height());
    const QRectF box(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height());
    fillRounded(p, box, radius, backing);
    p.setFont(f);
    p.setPen(ink);
    p.drawText(box, Qt::AlignCenter, text);
}

struct ControlBarLayout {
    QRectF bar;
    QRectF start;
    QRectF reselect;
    QRectF separator;
    QRectF escCap;
    QPointF cancelText;
};

QSizeF keyCapSize() {
    const QFontMetricsF metrics(overlayFont(12, QFont::Normal, true));
    return {metrics.horizontalAdvance(QStringLiteral("esc")) + 12, metrics.height() + 2};
}

ControlBarLayout controlBarLayout(Point origin) {
    const QFontMetricsF startMetrics(overlayFont(13, QFont::DemiBold));
    const double startWidth = 12 + 9 + 8 + startMetrics.horizontalAdvance(QObject::tr("Start Recording")) + 15;
    const double startHeight = startMetrics.height() + 16;
    const double rowHeight = std::max(startHeight, 34.0);
    const QSizeF cap = keyCapSize();
    const double cancelWidth = QFontMetricsF(overlayFont(12)).horizontalAdvance(QObject::tr("cancel"));
    const double rowWidth = startWidth + 8 + 34 + 8 + 0.5 + 8 + cap.width() + 6 + cancelWidth + 4;
    ControlBarLayout l;
    l.bar = QRectF(origin.x, origin.y, rowWidth + 12, rowHeight + 12);
    const double top = origin.y + 6, mid = top + rowHeight / 2;
    double x = origin.x + 6;
    l.start = QRectF(x, mid - startHeight / 2, startWidth, startHeight);
    x += startWidth + 8;
    l.reselect = QRectF(x, mid - 17, 34, 34);
    x += 34 + 8;
    l.separator = QRectF(x, mid - 11, 0.5, 22);
    x += 0.5 + 8;
    l.escCap = QRectF(x, mid - cap.height() / 2, cap.width(), cap.height());
    l.cancelText = QPointF(x + cap.width() + 6, mid);
    return l;
}

void drawKeyCap(QPainter& p, QRectF box) {
    fillRounded(p, box, 4, white(0.16));
    p.setFont(overlayFont(12, QFont::Normal, true));
    p.setPen(white(0.9));
    p.drawText(box, Qt::AlignCenter, QStringLiteral("esc"));
}

void drawControlBar(QPainter& p, const ControlBarLayout& l) {
    for (int spread = 20; spread > 0; spread -= 4) // a soft shadow 12 points below the bar
        fillRounded(p, l.bar.translated(0, 12).adjusted(-spread / 2.0, -spread / 2.0, spread / 2.0, spread / 2.0),
                    12 + spread / 2.0, black(0.5 / 6));
    fillRounded(p, l.bar, 12, QColor::fromRgbF(26 / 255.0f, 24 / 255.0f, 23 / 255.0f, 0.94f));
    strokeInside(p, l.bar, 0.5, white(0.12), 12);

    fillRounded(p, l.start, 8, coral);
    p.setPen(Qt::NoPen);
    p.setBrush(startInk);
    p.drawEllipse(QRectF(l.start.x() + 12, l.start.center().y() - 4.5, 9, 9));
    p.setFont(overlayFont(13, QFont::DemiBold));
    p.setPen(startInk);
    p.drawText(l.start.adjusted(12 + 9 + 8, 0, -15, 0), Qt::AlignVCenter | Qt::AlignLeft,
               QObject::tr("Start Recording"));

    fillRounded(p, l.reselect, 8, white(0.06));
    p.setFont(overlayFont(14, QFont::Medium));
    p.setPen(white(0.85));
    p.drawText(l.reselect, Qt::AlignCenter, QStringLiteral("\u21BA"));

    p.setPen(Qt::NoPen);
    p.setBrush(white(0.15));
    p.drawRect(l.separator);
    drawKeyCap(p, l.escCap);
    p.setFont(overlayFont(12));
    p.setPen(white(0.75));
    const QFontMetricsF metrics(p.font());
    p.drawText(QPointF(l.cancelText.x(), l.cancelText.y() + (metrics.ascent() - metrics.descent()) / 2),
               QObject::tr("cancel"));
}

void drawDragHint(QPainter& p, Size viewSize) {
    const QFont rowFont = overlayFont(12.5);
    const QFontMetricsF metrics(rowFont);
    const QString lead = QObject::tr("Drag to select an area"), dot = QStringLiteral("·"),
                  tail = QObject::tr("to cancel");
    const QSizeF cap = keyCapSize();
    const double rowWidth = metrics.horizontalAdvance(lead) + 8 + metrics.horizontalAdvance(dot) + 8 + cap.width() + 8 +
                            metrics.horizontalAdvance(tail);
    const double rowHeight = std::max(metrics.height(), cap.height());
    const QRectF capsule((viewSize.width - rowWidth - 26) / 2, viewSize.height - 34 - rowHeight - 14, rowWidth + 26,
                         rowHeight + 14);
    fillRounded(p, capsule, capsule.height() / 2, black(0.7));
    const double mid = capsule.center().y(), baseline = mid + (metrics.ascent() - metrics.descent()) / 2;
    double x = capsule.x() + 13;
    p.setFont(rowFont);
    p.setPen(white(0.9));
    p.drawText(QPointF(x, baseline), lead);
    x += metrics.horizontalAdvance(lead) + 8;
    p.setPen(white(0.9 * 0.4));
    p.drawText(QPointF(x, baseline), dot);
    x += metrics.horizontalAdvance(dot) + 8;
    drawKeyCap(p, QRectF(x, mid - cap.height() / 2, cap.width(), cap.height()));
    x += cap.width() + 8;
    p.setFont(rowFont);
    p.setPen(white(0.9));
    p.drawText(QPointF(x, baseline), tail);
}

void drawHandle(QPainter& p, Point centre) {
    const QRectF square(centre.x - 5, centre.y - 5, 10, 10);
    fillRounded(p, square, 2, Qt::white);
    strokeInside(p, square, 1.5, coral, 2);
}

} // namespace AreaOverlayDrawing

AreaSelectionOverlayView::AreaSelectionOverlayView(AreaSelectionModel& model, std::function<void()> start,
                                                   double pointScale, QWidget* parent)
    : QWidget(parent), model_(model), start_(std::move(start)), pointScale_(pointScale > 0 ? pointScale : 1) {
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    resize(int(std::lround(model.viewSize().width * pointScale_)),
           int(std::lround(model.viewSize().height * pointScale_)));
    model_.onChanged = [this] { update(); };
    updateCursor();
}

void AreaSelectionOverlayView::setBackdrop(QImage still) {
    backdrop_ = std::move(still);
    update();
}

Point AreaSelectionOverlayView::controlBarOrigin(Rect r, Size viewSize) {
    constexpr double barHeight = 46, barWidth = 300, gap = 16, margin = 8;
    double y = r.maxY() + gap;
    if (viewSize.height < y + barHeight) y = r.minY() - gap - barHeight;
    y = std::max(y, margin);
    const double x = std::min(std::max(r.minX(), margin), std::max(viewSize.width - barWidth, margin));
    return {x, y};
}

QString AreaSelectionOverlayView::dimensionText(Rect r, Rect screenFrame, uint32_t displayID) {
    using namespace CaptureEngine;
    std::optional<AreaCaptureGeometry> geometry;
    try {
        geometry = AreaCaptureMapper::geometry(CaptureArea::fromOverlayRect(r, screenFrame), displayID,
                                               CaptureResolution::p1080);
    } catch (const std::exception&) {
        // Without the session's displays there is no pixel size to tell; the points say enough.
    }
    const long long width = geometry ? geometry->outputWidth : static_cast<long long>(std::trunc(r.width));
    const long long height = geometry ? geometry->outputHeight : static_cast<long long>(std::trunc(r.height));
    return QStringLiteral("%1 \u00D7 %2").arg(width).arg(height);
}

void AreaSelectionOverlayView::paintEvent(QPaintEvent*) {
    using namespace AreaOverlayDrawing;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    if (backdrop_.isNull())
        p.fillRect(rect(), Qt::transparent);
    else
        p.drawImage(QRectF(rect()), backdrop_);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.scale(pointScale_, pointScale_);
    const Size view = model_.viewSize();
    const std::optional<Rect>& r = model_.rect();

    QPainterPath mask;
    mask.setFillRule(Qt::OddEvenFill);
    mask.addRect(QRectF(0, 0, view.width, view.height));
    if (r) mask.addRect(qt(*r));
    p.fillPath(mask, dim);

    if (r) {
        strokeInside(p, qt(*r), 1.5, coral);
        if (model_.isCommitted())
            for (SelectionHandle h : allSelectionHandles) drawHandle(p, handleCenter(h, *r));
        chip(p, QPointF(r->midX(), std::max(r->minY() + 12, 14.0)),
             dimensionText(*r, model_.screenFrame(), model_.displayID()), overlayFont(12, QFont::Medium, true),
             Qt::white, QSizeF(9, 3), 6, black(0.62));
        if (model_.isCommitted() && r->height > 60)
            chip(p, QPointF(r->midX(), r->maxY() - 14), tr("Drag handles to adjust · ↑↓←→ to nudge"), overlayFont(11),
                 white(0.92), QSizeF(9, 3), 6, black(0.55));
    }
    if (model_.isCommitted() && r)
        drawControlBar(p, controlBarLayout(controlBarOrigin(*r, view)));
    else
        drawDragHint(p, view);
}

Point AreaSelectionOverlayView::toPoints(QPointF position) const {
    return {position.x() / pointScale_, position.y() / pointScale_};
}

AreaSelectionOverlayView::Drag AreaSelectionOverlayView::dragAt(Point p) const {
    using namespace AreaOverlayDrawing;
    const std::optional<Rect>& r = model_.rect();
    if (!model_.isCommitted() || !r) return Drawing{};
    const ControlBarLayout bar = controlBarLayout(controlBarOrigin(*r, model_.viewSize()));
    const QPointF q(p.x, p.y);
    if (bar.start.contains(q)) return Pressing{true};
    if (bar.reselect.contains(q)) return Pressing{false};
    // Where two handles' squares overlap the later one is on top.
    for (auto it = allSelectionHandles.rbegin(); it != allSelectionHandles.rend(); ++it) {
        const Point c = handleCenter(*it, *r);
        if (std::abs(p.x - c.x) <= handleHitSide / 2 && std::abs(p.y - c.y) <= handleHitSide / 2) return Resizing{*it};
    }
    if (p.x >= r->minX() && p.x <= r->maxX() && p.y >= r->minY() && p.y <= r->maxY()) return Moving{};
    return Drawing{};
}

void AreaSelectionOverlayView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    pressPoint_ = toPoints(event->position());
    drag_ = dragAt(pressPoint_);
    drawStarted_ = false;
}

void AreaSelectionOverlayView::mouseMoveEvent(QMouseEvent* event) {
    updateCursor();
    if (!drag_) return;
    const Point p = toPoints(event->position());
    const Size translation{p.x - pressPoint_.x, p.y - pressPoint_.y};
    if (std::holds_alternative<Drawing>(*drag_)) {
        if (!drawStarted_ && std::hypot(translation.width, translation.height) < AreaOverlayDrawing::drawThreshold)
            return;
        drawStarted_ = true;
        model_.updateDraw(pressPoint_, p);
    } else if (std::holds_alternative<Moving>(*drag_)) {
        model_.move(translation);
    } else if (const auto* resizing = std::get_if<Resizing>(&*drag_)) {
        model_.resize(resizing->handle, translation);
    }
}

void AreaSelectionOverlayView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !drag_) return;
    const Drag drag = *drag_;
    drag_.reset();
    if (std::holds_alternative<Drawing>(drag)) {
        if (drawStarted_) model_.endDraw();
    } else if (const auto* pressing = std::get_if<Pressing>(&drag)) {
        const Drag under = dragAt(toPoints(event->position()));
        const auto* released = std::get_if<Pressing>(&under);
        if (released && released->start == pressing->start) {
            if (pressing->start) {
                // Confirming may end the overlay and its model with it.
                if (start_) start_();
                return;
            } else {
                model_.reset();
            }
        }
    } else {
        model_.endAdjusting();
    }
    updateCursor();
}

void AreaSelectionOverlayView::updateCursor() {
    if (!model_.rect())
        setCursor(Qt::CrossCursor);
    else
        unsetCursor();
}

} // namespace App
