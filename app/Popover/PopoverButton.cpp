#include "app/Popover/PopoverButton.h"

#include "app/Common/PMSymbol.h"
#include "app/Common/PopoverStyle.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace App {
namespace {

constexpr double recordMarkSide = 9;
constexpr double recordMarkGap = 8;
constexpr double footerSymbolGap = 6;

} // namespace

PopoverButton::PopoverButton(Look look, const QString& text, const QFont& font, const PMPalette& palette,
                             QWidget* parent)
    : QAbstractButton(parent), look_(look), palette_(palette) {
    setText(text);
    setFont(font);
    setAccessibleName(text);
    setFocusPolicy(Qt::TabFocus);
    if (look == Look::record) setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (look == Look::footer) setCursor(Qt::PointingHandCursor);
}

void PopoverButton::setSymbol(std::string name, double size) {
    symbol_ = std::move(name);
    symbolSize_ = size;
    updateGeometry();
}

void PopoverButton::setMark(Mark mark) {
    if (mark == mark_) return;
    mark_ = mark;
    updateGeometry();
    update();
}

void PopoverButton::setTitle(const QString& title) {
    if (title == text()) return;
    setText(title);
    setAccessibleName(title);
    updateGeometry();
    update();
}

QMargins PopoverButton::padding() const {
    switch (look_) {
    case Look::accent:
        return {11, 5, 11, 5};
    case Look::secondary:
        return {11, 6, 11, 6};
    case Look::record:
        return {0, 10, 0, 10};
    case Look::footer:
    case Look::link:
        return {};
    }
    return {};
}

double PopoverButton::contentWidth() const {
    double width = QFontMetricsF(font()).horizontalAdvance(text());
    if (mark_ != Mark::none) width += recordMarkSide + recordMarkGap;
    if (!symbol_.empty()) width += symbolSize_ + footerSymbolGap;
    return width;
}

QSize PopoverButton::sizeHint() const {
    QMargins pad = padding();
    double height =
        std::max(QFontMetricsF(font()).height(), std::max(symbolSize_, mark_ != Mark::none ? recordMarkSide : 0));
    return {static_cast<int>(std::ceil(contentWidth())) + pad.left() + pad.right(),
            static_cast<int>(std::ceil(height)) + pad.top() + pad.bottom()};
}

QColor PopoverButton::textColor() const {
    switch (look_) {
    case Look::accent:
        return palette_.onAccent;
    case Look::secondary:
        return palette_.text;
    case Look::record:
        return isEnabled() ? palette_.onAccent : palette_.faint;
    case Look::footer:
        return palette_.text2;
    case Look::link:
        return palette_.accent;
    }
    return palette_.text;
}

void PopoverButton::paintBackground(QPainter& painter) const {
    QRectF box = rect();
    // A disabled button shows no pressed look.
    bool pressed = isDown() && isEnabled();
    switch (look_) {
    case Look::accent:
        PopoverStyle::roundedRect(painter, box, 6, pressed ? palette_.accentHover : palette_.accent);
        break;
    case Look::secondary:
        PopoverStyle::roundedRect(painter, box, 6, palette_.ctrlBg, palette_.ctrlBorder, 0.5);
        break;
    case Look::record:
        if (isEnabled())
            PopoverStyle::roundedRect(painter, box, 9, pressed ? palette_.accentHover : palette_.accent);
        else
            PopoverStyle::roundedRect(painter, box, 9, palette_.s2, palette_.border, 0.5);
        break;
    case Look::footer:
    case Look::link:
        break;
    }
}

void PopoverButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintBackground(painter);
    QRectF inner = QRectF(rect()).marginsRemoved(padding());
    double x = look_ == Look::record ? inner.center().x() - contentWidth() / 2 : inner.left();
    double midY = inner.center().y();
    QColor color = textColor();
    if (mark_ != Mark::none) {
        QRectF markBox(x, midY - recordMarkSide / 2, recordMarkSide, recordMarkSide);
        QColor markColor = mark_ == Mark::square || isEnabled() ? palette_.onAccent : palette_.faint;
        PopoverStyle::roundedRect(painter, markBox, mark_ == Mark::square ? 2 : recordMarkSide / 2, markColor);
        x += recordMarkSide + recordMarkGap;
    }
    if (!symbol_.empty()) {
        PMSymbol::paint(painter, QRectF(x, midY - symbolSize_ / 2, symbolSize_, symbolSize_), symbol_, color);
        x += symbolSize_ + footerSymbolGap;
    }
    painter.setFont(font());
    painter.setPen(color);
    painter.drawText(QRectF(x, inner.top(), inner.right() - x + 1, inner.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     text());
}

} // namespace App
