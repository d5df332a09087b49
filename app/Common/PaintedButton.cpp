#include "app/Common/PaintedButton.h"

#include "app/Common/GoogleMark.h"
#include "app/Common/PMSymbol.h"
#include "app/Common/PopoverStyle.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimerEvent>

#include <algorithm>
#include <cmath>

namespace App {

namespace {

constexpr double trailingSymbolGap = 6;

QPainterPath buttonShape(const QRectF& rect, double radius, bool capsule) {
    QPainterPath path;
    double r = capsule ? rect.height() / 2 : std::min(radius, std::min(rect.width(), rect.height()) / 2);
    path.addRoundedRect(rect, r, r);
    return path;
}

} // namespace

class PaintedButton::Spinner : public QWidget {
public:
    Spinner(QColor color, QWidget* parent) : QWidget(parent), color_(color) {
        setObjectName(QStringLiteral("spinner"));
        setAccessibleName(QStringLiteral("Signing in"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(16, 16);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QRectF ring = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
        QColor faint = color_;
        faint.setAlphaF(0.25);
        painter.setPen(QPen(faint, 2));
        painter.drawEllipse(ring);
        painter.setPen(QPen(color_, 2, Qt::SolidLine, Qt::RoundCap));
        painter.drawArc(ring, -angle_ * 16, 100 * 16);
    }
    void timerEvent(QTimerEvent* event) override {
        if (event->timerId() != timer_) return;
        angle_ = (angle_ + 30) % 360;
        update();
    }
    void showEvent(QShowEvent*) override {
        if (timer_ == 0) timer_ = startTimer(80);
    }
    void hideEvent(QHideEvent*) override {
        if (timer_ != 0) killTimer(timer_);
        timer_ = 0;
    }

private:
    QColor color_;
    int angle_ = 0;
    int timer_ = 0;
};

PaintedButton::PaintedButton(const QString& title, ButtonLook look, const char* objectName, QWidget* parent)
    : QAbstractButton(parent), look_(std::move(look)) {
    setObjectName(QString::fromLatin1(objectName));
    setFocusPolicy(Qt::StrongFocus);
    showLook(title);
}

void PaintedButton::setLook(const QString& title, ButtonLook look) {
    look_ = std::move(look);
    showLook(title);
    updateGeometry();
    update();
}

void PaintedButton::showLook(const QString& title) {
    setText(title);
    setAccessibleName(title);
    setFont(look_.font);
    if (look_.pointer)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    setSizePolicy(look_.fullWidth ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    bool spins = look_.mark == ButtonLook::Mark::spinner;
    if (spins && spinner_ == nullptr) {
        spinner_ = new Spinner(look_.markColor, this);
        if (isVisible()) spinner_->show();
    } else if (!spins && spinner_ != nullptr) {
        delete spinner_;
        spinner_ = nullptr;
    }
}

int PaintedButton::trailingSymbolSide() const {
    return look_.trailingSymbol.empty() ? 0 : static_cast<int>(std::lround(look_.trailingSymbolPoints * 1.2));
}

double PaintedButton::contentWidth() const {
    double width = QFontMetricsF(look_.font).horizontalAdvance(text());
    if (look_.mark != ButtonLook::Mark::none) width += look_.markSize + look_.markSpacing;
    if (!look_.trailingSymbol.empty()) width += trailingSymbolGap + trailingSymbolSide();
    return width;
}

QSize PaintedButton::sizeHint() const {
    QFontMetricsF metrics(look_.font);
    double height = std::max(metrics.height(), look_.markSize);
    return {static_cast<int>(std::ceil(contentWidth())) + look_.padding.left() + look_.padding.right(),
            static_cast<int>(std::ceil(height)) + look_.padding.top() + look_.padding.bottom()};
}

QSize PaintedButton::minimumSizeHint() const {
    QSize hint = sizeHint();
    return look_.fullWidth ? QSize(std::min(hint.width(), 120), hint.height()) : hint;
}

void PaintedButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    double inset = look_.stroke ? look_.strokeWidth / 2 : 0;
    QRectF shapeRect = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    QPainterPath shape = buttonShape(shapeRect, look_.radius, look_.capsule);
    if (look_.fill) painter.fillPath(shape, *look_.fill);
    if (look_.stroke) painter.strokePath(shape, QPen(*look_.stroke, look_.strokeWidth));
    if (hasFocus())
        PopoverStyle::focusRing(painter, buttonShape(shapeRect.adjusted(1, 1, -1, -1), look_.radius, look_.capsule),
                                look_.textColor);

    QRectF content = QRectF(rect()).marginsRemoved(QMarginsF(look_.padding));
    double left = look_.fullWidth ? content.left() + (content.width() - contentWidth()) / 2 : content.left();
    double middle = content.center().y();
    if (look_.mark != ButtonLook::Mark::none) {
        QRectF markBox(left, middle - look_.markSize / 2, look_.markSize, look_.markSize);
        if (look_.mark == ButtonLook::Mark::circle) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(look_.markColor);
            painter.drawEllipse(markBox);
        } else if (look_.mark == ButtonLook::Mark::googleMark) {
            GoogleMark::paint(painter, markBox);
        } else if (spinner_ != nullptr) {
            spinner_->move(markBox.center().toPoint() - QPoint(spinner_->width() / 2, spinner_->height() / 2));
        }
        left += look_.markSize + look_.markSpacing;
    }
    const int symbolSide = trailingSymbolSide();
    double textRight = content.right() - (symbolSide > 0 ? symbolSide + trailingSymbolGap : 0);
    painter.setFont(look_.font);
    painter.setPen(look_.textColor);
    painter.drawText(QRectF(left, content.top(), textRight - left + 1, content.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, text());
    if (symbolSide > 0) {
        QRectF symbol(textRight + trailingSymbolGap, middle - symbolSide / 2.0, symbolSide, symbolSide);
        PMSymbol::paint(painter, symbol, look_.trailingSymbol, look_.trailingSymbolColor);
    }
}

} // namespace App
