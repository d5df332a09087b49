#include "app/Overlays/HUDView.h"

#include "app/Overlays/HUDButton.h"
#include "app/Overlays/HUDDrawing.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace App {

namespace {

constexpr std::array<double, 5> barWeights = {0.7, 0.9, 1.0, 0.85, 0.65};
// Before the elapsed time: the leading padding, the dot and the gap after it.
constexpr double leadWidth = 15 + 11 + 10;

QRect pixelRect(const QRectF& r) {
    return {int(std::lround(r.x())), int(std::lround(r.y())), int(r.width()), int(r.height())};
}

} // namespace

struct HUDView::Layout {
    QRectF pill;
    double dotX = 0, pausedX = 0, elapsedX = 0, micX = 0, dividerX = 0;
    QRectF discard, pauseResume, stop;
    QRect moving; // what the frame timer redraws: the dot's pulse and the meter
};

HUDView::HUDView(Actions actions, QWidget* parent) : QWidget(parent), actions_(std::move(actions)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(tr("Recording controls"));
    discard_ = new HUDButton(HUDButton::Kind::discard, this);
    discard_->setObjectName(QStringLiteral("discard"));
    pauseResume_ = new HUDButton(HUDButton::Kind::pause, this);
    pauseResume_->setObjectName(QStringLiteral("pauseResume"));
    stop_ = new HUDButton(HUDButton::Kind::stop, this);
    stop_->setObjectName(QStringLiteral("stop"));
    // Each click calls its action once; the panel changes only when the next state arrives.
    connect(discard_, &QAbstractButton::clicked, this, [this] {
        if (auto discard = actions_.discard) discard();
    });
    connect(pauseResume_, &QAbstractButton::clicked, this, [this] {
        auto action = pauseResume_->kind() == HUDButton::Kind::resume ? actions_.resume : actions_.pause;
        if (action) action();
    });
    connect(stop_, &QAbstractButton::clicked, this, [this] {
        if (auto stop = actions_.stop) stop();
    });
    resize(640, 96);
    frames_.setInterval(1000 / 60);
    connect(&frames_, &QTimer::timeout, this, [this] { update(layout().moving); });
    clock_.start();
    shape_ = new OverlayShape(this, [this] {
        QPainterPath pill;
        pill.addRoundedRect(pillRect(), 24, 24);
        return QRegion(pill.toFillPolygon().toPolygon());
    });
    placeButtons();
}

void HUDView::setState(const HUDKit::HUDViewState& state) {
    if (state == state_) return;
    state_ = state;
    const bool paused = state_.mode == HUDKit::HUDViewState::Mode::paused;
    pauseResume_->setKind(paused ? HUDButton::Kind::resume : HUDButton::Kind::pause);
    const bool moving = state_.visible && !paused;
    if (moving && !frames_.isActive()) frames_.start();
    if (!moving) frames_.stop();
    placeButtons();
    shape_->refresh(); // the pill's width follows its texts
    update();
}

double HUDView::meterBarHeight(int index, double seconds, double micLevel) {
    const double idle = (std::sin(3 * seconds + 0.7 * index) * 0.5 + 0.5) * 0.16;
    const double weight = barWeights[size_t(index)];
    const double level = micLevel < 1 ? weight * micLevel : weight;
    return std::max(idle, level) * 18 + 4;
}

HUDView::Layout HUDView::layout() const {
    using namespace HUDDrawing;
    const bool paused = state_.mode == HUDKit::HUDViewState::Mode::paused;
    Layout l;
    // From the elapsed time to the trailing edge, in points from where the elapsed time starts.
    double x = 0;
    l.elapsedX = x;
    x += textWidth(QString::fromStdString(state_.elapsedText), hudFont(15, QFont::DemiBold, true)) + 10;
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
    const QSize stop = stop_->sizeHint();
    l.stop = QRectF(x, 0, stop.width(), stop.height());
    x += stop.width() + 8;

    // The pill is centred as it is while recording; the "Paused" label widens it on the leading side only, so
    // the elapsed time and all after it stand still. A pill too wide for that keeps inside the view instead.
    const double pausedWidth = paused ? textWidth(tr("Paused"), hudFont(13, QFont::Bold)) + 10 : 0;
    const double origin =
        std::max(std::round((width() - leadWidth - x) / 2) + leadWidth, std::ceil(leadWidth + pausedWidth));
    l.pill = QRectF(origin - pausedWidth - leadWidth, height() - 24 - 48, leadWidth + pausedWidth + x, 48);
    l.dotX = l.pill.x() + 15;
    l.pausedX = origin - pausedWidth;
    const double mid = l.pill.center().y();
    for (QRectF* r : {&l.discard, &l.pauseResume, &l.stop}) r->moveTo(origin + r->x(), mid - r->height() / 2);
    for (double* at : {&l.elapsedX, &l.micX, &l.dividerX}) *at += origin;
    // The pulse's ring reaches 1.9 times the dot's radius with its stroke; the meter's bars stand 22 high at most.
    l.moving = QRectF(l.dotX - 10, mid - 16, 31, 32).toAlignedRect();
    if (state_.micMeterVisible) l.moving |= QRectF(l.micX + 16, mid - 12, 30, 24).toAlignedRect();
    return l;
}

QRectF HUDView::pillRect() const { return layout().pill; }

void HUDView::placeButtons() {
    const Layout l = layout();
    discard_->setGeometry(pixelRect(l.discard));
    pauseResume_->setGeometry(pixelRect(l.pauseResume));
    stop_->setGeometry(pixelRect(l.stop));
}

void HUDView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeButtons();
}

void HUDView::paintEvent(QPaintEvent*) {
    using namespace HUDDrawing;
    const Layout l = layout();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintPill(p, l);
    paintDot(p, l);
    p.setFont(hudFont(15, QFont::DemiBold, true));
    p.setPen(ink);
    p.drawText(QRectF(l.elapsedX, l.pill.y(), 300, 48), Qt::AlignVCenter | Qt::AlignLeft,
               QString::fromStdString(state_.elapsedText));
    paintMicrophone(p, l);
    p.setPen(Qt::NoPen);
    p.setBrush(hair);
    p.drawRect(QRectF(l.dividerX, l.pill.center().y() - 13, 0.5, 26));
}

void HUDView::paintPill(QPainter& p, const Layout& l) const {
    using namespace HUDDrawing;
    const bool paused = state_.mode == HUDKit::HUDViewState::Mode::paused;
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
}

void HUDView::paintDot(QPainter& p, const Layout& l) const {
    using namespace HUDDrawing;
    const double mid = l.pill.center().y();
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    if (state_.mode == HUDKit::HUDViewState::Mode::paused) {
        p.drawRoundedRect(QRectF(l.dotX, mid - 5.5, 11, 11), 2.5, 2.5);
        p.setFont(hudFont(13, QFont::Bold));
        p.setPen(accentText);
        p.drawText(QRectF(l.pausedX, l.pill.y(), 200, 48), Qt::AlignVCenter | Qt::AlignLeft, tr("Paused"));
        return;
    }
    p.drawEllipse(QRectF(l.dotX, mid - 5.5, 11, 11));
    const double phase = std::fmod(clock_.elapsed() / 1600.0, 1.0);
    const double eased = 1 - (1 - phase) * (1 - phase);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(withOpacity(accent, 0.5 * (1 - eased)), 7 * eased));
    const double r = 5.5 * (1 + 0.9 * eased);
    p.drawEllipse(QPointF(l.dotX + 5.5, mid), r, r);
}

void HUDView::paintMicrophone(QPainter& p, const Layout& l) const {
    using namespace HUDDrawing;
    const bool paused = state_.mode == HUDKit::HUDViewState::Mode::paused;
    const double mid = l.pill.center().y();
    if (state_.micInputMissing) {
        const QRectF box(l.micX, mid - 12, l.dividerX - 10 - l.micX, 24);
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(accent, 0.14));
        p.drawRoundedRect(box, 12, 12);
        p.setPen(accentText);
        p.setFont(hudFont(11, QFont::Bold));
        p.drawText(QRectF(box.x() + 10, box.y(), 11, 24), Qt::AlignCenter, QStringLiteral("\u26A0"));
        p.setFont(hudFont(12.5, QFont::DemiBold));
        p.drawText(QRectF(box.x() + 27, box.y(), box.width() - 27, 24), Qt::AlignVCenter | Qt::AlignLeft,
                   tr("No input detected"));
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
}

} // namespace App
