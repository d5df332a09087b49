#include "app/Overlays/HUDView.h"

#include "app/Common/PMFont.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <array>
#include <cmath>

namespace App {

namespace HUDDrawing {

const QColor accent(255, 122, 92);
const QColor accentText(255, 147, 119);
const QColor ink(246, 243, 240);
const QColor onAccent(27, 18, 7);
const QColor hair(58, 53, 50);
constexpr std::array<double, 5> barWeights = {0.7, 0.9, 1.0, 0.85, 0.65};

QColor withOpacity(QColor color, double opacity) {
    color.setAlphaF(float(opacity));
    return color;
}

QFont hudFont(double size, QFont::Weight weight, bool monospaced = false) {
    QFont f;
    if (monospaced) f.setFamily(QStringLiteral("monospace")), f.setStyleHint(QFont::Monospace);
    f.setPointSizeF(PMFont::qtPointSize(size));
    f.setWeight(weight);
    return f;
}

double textWidth(const QString& text, const QFont& f) { return QFontMetricsF(f).horizontalAdvance(text); }

} // namespace HUDDrawing

struct HUDView::Layout {
    QRectF pill;
    double dotX = 0, pausedX = 0, elapsedX = 0, micX = 0, dividerX = 0;
    QRectF discard, pauseResume, stop;
};

HUDView::HUDView(Actions actions, QWidget* parent) : QWidget(parent), actions_(std::move(actions)) {
    setAttribute(Qt::WA_TranslucentBackground);
    resize(640, 96);
    frames_.setInterval(1000 / 60);
    connect(&frames_, &QTimer::timeout, this, [this] { update(); });
    clock_.start();
    shape_ = new OverlayShape(this, [this] {
        QPainterPath pill;
        pill.addRoundedRect(pillRect(), 24, 24);
        return QRegion(pill.toFillPolygon().toPolygon());
    });
}

void HUDView::setState(const HUDKit::HUDViewState& state) {
    if (state == state_) return;
    state_ = state;
    const bool moving = state_.visible && state_.mode == HUDKit::HUDViewState::Mode::recording;
    if (moving && !frames_.isActive()) frames_.start();
    if (!moving) frames_.stop();
    shape_->refresh(); // the pill's width follows its texts
    update();
}

double HUDView::meterBarHeight(int index, double seconds, double micLevel) {
    const double idle = (std::sin(3 * seconds + 0.7 * index) * 0.5 + 0.5) * 0.16;
    const double weight = HUDDrawing::barWeights[size_t(index)];
    const double level = micLevel < 1 ? weight * micLevel : weight;
    return std::max(idle, level) * 18 + 4;
}

HUDView::Layout HUDView::layout() const {
    using namespace HUDDrawing;
    const bool paused = state_.mode == HUDKit::HUDViewState::Mode::paused;
    const QString elapsed = QString::fromStdString(state_.elapsedText);
    double x = 15;
    Layout l;
    l.dotX = x;
    x += 11 + 10;
    if (paused) {
        l.pausedX = x;
        x += textWidth(tr("Paused"), hudFont(13, QFont::Bold)) + 10;
    }
    l.elapsedX = x;
    x += textWidth(elapsed, hudFont(15, QFont::DemiBold, true)) + 10;
    l.micX = x;
    if (state_.micInputMissing)
        x += 10 + 11 + 6 + textWidth(tr("No input detected"), hudFont(12.5, QFont::DemiBold)) + 10 + 10;
    else if (state_.micMeterVisible)
        x += 11 + 6 + 27 + 10;
    l.dividerX = x;
    x += 0.5 + 10;
    l.discard = QRectF(x, 0, 33, 33);
    x += 33 + 10;
    l.pauseResume = QRectF(x, 0, 33, 33);
    x += 33 + 10 + 9 + 10;
    const double stopWidth = 15 + 10 + 7 + textWidth(tr("Stop"), hudFont(13, QFont::DemiBold)) + 15;
    const double stopHeight = QFontMetricsF(hudFont(13, QFont::DemiBold)).height() + 16;
    l.stop = QRectF(x, 0, stopWidth, stopHeight);
    x += stopWidth + 8;
    l.pill = QRectF((width() - x) / 2, height() - 24 - 48, x, 48);
    const double mid = l.pill.center().y();
    for (QRectF* r : {&l.discard, &l.pauseResume, &l.stop}) r->moveTo(l.pill.x() + r->x(), mid - r->height() / 2);
    for (double* at : {&l.dotX, &l.pausedX, &l.elapsedX, &l.micX, &l.dividerX}) *at += l.pill.x();
    return l;
}

QRectF HUDView::pillRect() const { return layout().pill; }

void HUDView::paintEvent(QPaintEvent*) {
    using namespace HUDDrawing;
    const Layout l = layout();
    const bool paused = state_.mode == HUDKit::HUDViewState::Mode::paused;
    const double mid = l.pill.center().y();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (int spread = 22; spread > 0; spread -= 2) // the shadow, 14 points down
        p.setBrush(QColor::fromRgbF(0, 0, 0, 0.45f / 11)),
            p.drawRoundedRect(
                l.pill.translated(0, 14).adjusted(-spread / 2.0, -spread / 2.0, spread / 2.0, spread / 2.0),
                24 + spread / 2.0, 24 + spread / 2.0);
    p.setBrush(paused ? QColor::fromRgbF(38 / 255.f, 33 / 255.f, 28 / 255.f, 0.94f)
                      : QColor::fromRgbF(42 / 255.f, 28 / 255.f, 23 / 255.f, 0.92f));
    p.drawRoundedRect(l.pill, 24, 24);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(withOpacity(accent, 0.34), 1));
    p.drawRoundedRect(l.pill.adjusted(0.5, 0.5, -0.5, -0.5), 23.5, 23.5);

    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    if (paused) {
        p.drawRoundedRect(QRectF(l.dotX, mid - 5.5, 11, 11), 2.5, 2.5);
        p.setFont(hudFont(13, QFont::Bold));
        p.setPen(accentText);
        p.drawText(QRectF(l.pausedX, l.pill.y(), 200, 48), Qt::AlignVCenter | Qt::AlignLeft, tr("Paused"));
    } else {
        p.drawEllipse(QRectF(l.dotX, mid - 5.5, 11, 11));
        const double phase = std::fmod(clock_.elapsed() / 1600.0, 1.0);
        const double eased = 1 - (1 - phase) * (1 - phase);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(withOpacity(accent, 0.5 * (1 - eased)), 7 * eased));
        const double r = 5.5 * (1 + 0.9 * eased);
        p.drawEllipse(QPointF(l.dotX + 5.5, mid), r, r);
    }
    p.setFont(hudFont(15, QFont::DemiBold, true));
    p.setPen(ink);
    p.drawText(QRectF(l.elapsedX, l.pill.y(), 300, 48), Qt::AlignVCenter | Qt::AlignLeft,
               QString::fromStdString(state_.elapsedText));

    if (state_.micInputMissing) {
        const QString chip = tr("No input detected");
        const QRectF box(l.micX, mid - 12, l.dividerX - 10 - l.micX, 24);
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(accent, 0.14));
        p.drawRoundedRect(box, 12, 12);
        p.setPen(accentText);
        p.setFont(hudFont(11, QFont::Bold));
        p.drawText(QRectF(box.x() + 10, box.y(), 11, 24), Qt::AlignCenter, QStringLiteral("\u26A0"));
        p.setFont(hudFont(12.5, QFont::DemiBold));
        p.drawText(QRectF(box.x() + 27, box.y(), box.width() - 27, 24), Qt::AlignVCenter | Qt::AlignLeft, chip);
    } else if (state_.micMeterVisible) {
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(ink, 0.55)); // the microphone: a capsule on a stand
        p.drawRoundedRect(QRectF(l.micX + 3, mid - 6, 5, 8), 2.5, 2.5);
        p.drawRect(QRectF(l.micX + 5, mid + 3, 1, 3));
        const double seconds = clock_.elapsed() / 1000.0;
        for (int i = 0; i < 5; ++i) {
            const double h = paused ? 5 : meterBarHeight(i, seconds, state_.micLevel);
            p.setBrush(paused ? withOpacity(accent, 0.3) : accent);
            p.drawRoundedRect(QRectF(l.micX + 17 + i * 6, mid - h / 2, 3, h), 1.5, 1.5);
        }
    }
    p.setPen(Qt::NoPen);
    p.setBrush(hair);
    p.drawRect(QRectF(l.dividerX, mid - 13, 0.5, 26));

    // Discard: a bin; pause: two bars; resume: a triangle.
    p.setBrush(withOpacity(ink, 0.85));
    const QPointF bin = l.discard.center();
    p.drawRect(QRectF(bin.x() - 6, bin.y() - 6, 12, 1.5));
    p.drawRect(QRectF(bin.x() - 2, bin.y() - 8, 4, 1.5));
    p.drawRoundedRect(QRectF(bin.x() - 4.5, bin.y() - 3.5, 9, 10), 1.5, 1.5);
    const QPointF play = l.pauseResume.center();
    if (paused) {
        QPainterPath triangle;
        triangle.moveTo(play.x() - 4, play.y() - 6);
        triangle.lineTo(play.x() + 6, play.y());
        triangle.lineTo(play.x() - 4, play.y() + 6);
        triangle.closeSubpath();
        p.drawPath(triangle);
    } else {
        p.drawRoundedRect(QRectF(play.x() - 5, play.y() - 6, 3.5, 12), 1, 1);
        p.drawRoundedRect(QRectF(play.x() + 1.5, play.y() - 6, 3.5, 12), 1, 1);
    }
    p.setBrush(accent);
    p.drawRoundedRect(l.stop, l.stop.height() / 2, l.stop.height() / 2);
    p.setBrush(onAccent);
    p.drawRoundedRect(QRectF(l.stop.x() + 15, l.stop.center().y() - 5, 10, 10), 2.5, 2.5);
    p.setPen(onAccent);
    p.setFont(hudFont(13, QFont::DemiBold));
    p.drawText(l.stop.adjusted(15 + 10 + 7, 0, -15, 0), Qt::AlignVCenter | Qt::AlignLeft, tr("Stop"));
}

void HUDView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const Layout l = layout();
    const QPointF at = event->position();
    const bool paused = state_.mode == HUDKit::HUDViewState::Mode::paused;
    std::function<void()> action;
    if (l.discard.contains(at))
        action = actions_.discard;
    else if (l.pauseResume.contains(at))
        action = paused ? actions_.resume : actions_.pause;
    else if (l.stop.contains(at))
        action = actions_.stop;
    if (action) action();
}

bool HUDView::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QWidget::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const Layout l = layout();
    const bool paused = state_.mode == HUDKit::HUDViewState::Mode::paused;
    QString tip;
    if (l.discard.contains(help->pos()))
        tip = tr("Discard recording");
    else if (l.pauseResume.contains(help->pos()))
        tip = paused ? tr("Resume") : tr("Pause");
    else if (l.stop.contains(help->pos()))
        tip = tr("Stop recording");
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), tip, this);
    return true;
}

} // namespace App
