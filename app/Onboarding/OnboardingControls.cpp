#include "app/Onboarding/OnboardingControls.h"

#include "app/Common/PMSymbol.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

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

void Text::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    setAccessibleName(text);
    updateGeometry();
    update();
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
