#include "app/UI/OnboardingControls.h"

#include "app/UI/GoogleMark.h"
#include "app/UI/PMSymbol.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QTimerEvent>

#include <cmath>

namespace App::OnboardingControls {

namespace {

QPainterPath roundedPath(const QRectF& rect, double radius) {
    QPainterPath path;
    double r = std::min(radius, std::min(rect.width(), rect.height()) / 2);
    path.addRoundedRect(rect, r, r);
    return path;
}

} // namespace

// ---- Text

Text::Text(const QString& text, const QFont& font, QColor color, Qt::Alignment alignment, double lineSpacing,
           QWidget* parent)
    : QWidget(parent), text_(text), font_(font), color_(color), alignment_(alignment), lineSpacing_(lineSpacing) {
    setObjectName(QStringLiteral("text"));
    setAccessibleName(text);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void Text::setBoldRuns(std::vector<Run> runs) {
    boldRuns_ = std::move(runs);
    updateGeometry();
}

void Text::setMaximumTextWidth(int width) {
    maximumWidth_ = width;
    updateGeometry();
}

double Text::layOut(QTextLayout& layout, double width) const {
    layout.setText(text_);
    layout.setFont(font_);
    QList<QTextLayout::FormatRange> formats;
    for (const Run& run : boldRuns_) {
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        formats.append({run.start, run.length, bold});
    }
    layout.setFormats(formats);
    QTextOption option(alignment_ & Qt::AlignHorizontal_Mask);
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        if (y > 0) y += lineSpacing_;
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return std::ceil(y);
}

int Text::naturalWidth() const {
    QTextLayout layout;
    layout.setText(text_);
    layout.setFont(font_);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) line.setNumColumns(text_.size() + 1);
    layout.endLayout();
    int width = line.isValid() ? static_cast<int>(std::ceil(line.naturalTextWidth())) + 1 : 0;
    return maximumWidth_ > 0 ? std::min(width, maximumWidth_) : width;
}

QSize Text::sizeHint() const {
    int width = naturalWidth();
    return {width, heightForWidth(width)};
}

QSize Text::minimumSizeHint() const { return {std::min(naturalWidth(), 40), heightForWidth(naturalWidth())}; }

int Text::heightForWidth(int width) const {
    QTextLayout layout;
    return static_cast<int>(layOut(layout, std::max(1, width)));
}

void Text::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(color_);
    QTextLayout layout;
    double height = layOut(layout, width());
    double top = alignment_ & Qt::AlignVCenter ? (this->height() - height) / 2 : 0;
    layout.draw(&painter, QPointF(0, top));
}

// ---- Symbol

Symbol::Symbol(std::string name, double designPoints, QColor color, QWidget* parent)
    : QWidget(parent), name_(std::move(name)), color_(color) {
    setObjectName(QString::fromStdString("symbol." + name_));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    int side = static_cast<int>(std::lround(designPoints));
    setFixedSize(side, side);
}

void Symbol::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PMSymbol::paint(painter, QRectF(rect()), name_, color_);
}

// ---- AppIcon

AppIcon::AppIcon(int side, const PMPalette& palette, QWidget* parent) : QWidget(parent), palette_(palette) {
    setObjectName(QStringLiteral("appIcon"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(side, side);
}

void AppIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QIcon icon = QApplication::windowIcon();
    if (!icon.isNull()) {
        icon.paint(&painter, rect());
        return;
    }
    // No icon of the application's own: its record mark on an accent tile in the desktop's icon proportions.
    QRectF tile = QRectF(rect()).adjusted(width() * 0.06, width() * 0.06, -width() * 0.06, -width() * 0.06);
    painter.fillPath(roundedPath(tile, tile.width() * 0.225), palette_.accent);
    QPointF centre = tile.center();
    double ring = tile.width() * 0.30;
    painter.setPen(QPen(palette_.onAccent, tile.width() * 0.06));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, ring, ring);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette_.onAccent);
    painter.drawEllipse(centre, ring * 0.55, ring * 0.55);
}

// ---- Spinner

Spinner::Spinner(QColor color, QWidget* parent) : QWidget(parent), color_(color) {
    setObjectName(QStringLiteral("spinner"));
    setAccessibleName(QStringLiteral("Signing in"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(16, 16);
}

void Spinner::paintEvent(QPaintEvent*) {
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

void Spinner::timerEvent(QTimerEvent* event) {
    if (event->timerId() != timer_) return;
    angle_ = (angle_ + 30) % 360;
    update();
}

void Spinner::showEvent(QShowEvent*) {
    if (timer_ == 0) timer_ = startTimer(80);
}

void Spinner::hideEvent(QHideEvent*) {
    if (timer_ != 0) killTimer(timer_);
    timer_ = 0;
}

// ---- Button

Button::Button(const QString& title, ButtonLook look, const char* objectName, QWidget* parent)
    : QAbstractButton(parent), look_(std::move(look)) {
    setText(title);
    setObjectName(QString::fromLatin1(objectName));
    setAccessibleName(title);
    setFont(look_.font);
    setFocusPolicy(Qt::StrongFocus);
    if (look_.pointer) setCursor(Qt::PointingHandCursor);
    setSizePolicy(look_.fullWidth ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (look_.mark == ButtonLook::Mark::spinner) spinner_ = new Spinner(look_.markColor, this);
}

double Button::contentWidth() const {
    double width = QFontMetricsF(look_.font).horizontalAdvance(text());
    if (look_.mark != ButtonLook::Mark::none) width += look_.markSize + look_.markSpacing;
    return width;
}

QSize Button::sizeHint() const {
    QFontMetricsF metrics(look_.font);
    double height = std::max(metrics.height(), look_.markSize);
    return {static_cast<int>(std::ceil(contentWidth())) + look_.padding.left() + look_.padding.right(),
            static_cast<int>(std::ceil(height)) + look_.padding.top() + look_.padding.bottom()};
}

QSize Button::minimumSizeHint() const {
    QSize hint = sizeHint();
    return look_.fullWidth ? QSize(std::min(hint.width(), 120), hint.height()) : hint;
}

void Button::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The stroke is centred on the shape's edge: half of it falls outside, so the shape sits half a stroke in.
    double inset = look_.stroke ? look_.strokeWidth / 2 : 0;
    QRectF shapeRect = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    QPainterPath shape = roundedPath(shapeRect, look_.radius);
    if (look_.fill) painter.fillPath(shape, *look_.fill);
    if (look_.stroke) painter.strokePath(shape, QPen(*look_.stroke, look_.strokeWidth));
    if (hasFocus())
        painter.strokePath(roundedPath(shapeRect.adjusted(1, 1, -1, -1), look_.radius),
                           QPen(look_.textColor, 1, Qt::DotLine));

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
    painter.setFont(look_.font);
    painter.setPen(look_.textColor);
    painter.drawText(QRectF(left, content.top(), content.right() - left + 1, content.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, text());
}

// ---- Panel

Panel::Panel(double radius, std::optional<QColor> fill, std::optional<QColor> stroke, double strokeWidth,
             QWidget* parent)
    : QWidget(parent), radius_(radius), fill_(fill), stroke_(stroke), strokeWidth_(strokeWidth) {}

void Panel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    double inset = stroke_ ? strokeWidth_ / 2 : 0;
    QPainterPath shape = roundedPath(QRectF(rect()).adjusted(inset, inset, -inset, -inset), radius_);
    if (fill_) painter.fillPath(shape, *fill_);
    if (stroke_) painter.strokePath(shape, QPen(*stroke_, strokeWidth_));
}

} // namespace App::OnboardingControls
