#include "app/Editor/Common/EditorButton.h"

#include "app/Common/PMFont.h"
#include "app/Common/PMSymbol.h"
#include "app/Common/PopoverStyle.h"
#include "app/Editor/Common/HoverHint.h"
#include "app/Editor/Common/PointerCursor.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace App {

EditorButtonLook EditorButtonLook::primary(const PMPalette& palette, double size, double verticalPadding) {
    EditorButtonLook look;
    look.font = PMFont::make(size, QFont::DemiBold);
    look.content = palette.onAccent;
    look.fill = palette.accent;
    look.radius = 7;
    look.padding = {12, verticalPadding, 12, verticalPadding};
    look.gap = 6;
    look.fillsWidth = true;
    return look;
}

EditorButtonLook EditorButtonLook::secondary(QColor content, QColor line, double size, double verticalPadding) {
    EditorButtonLook look;
    look.font = PMFont::make(size, QFont::Medium);
    look.content = std::move(content);
    look.line = std::move(line);
    look.radius = 7;
    look.padding = {12, verticalPadding, 12, verticalPadding};
    look.fillsWidth = true;
    return look;
}

EditorButtonLook EditorButtonLook::icon(std::string symbol, double symbolSize, QColor color, double side) {
    EditorButtonLook look;
    look.content = std::move(color);
    look.symbol = std::move(symbol);
    look.symbolSize = symbolSize;
    look.fixedSize = QSizeF(side, side);
    return look;
}

EditorButton::EditorButton(const QString& text, EditorButtonLook look, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), look_(std::move(look)) {
    setText(text);
    setFont(look_.font);
    setAccessibleName(text);
    setFocusPolicy(Qt::TabFocus);
    pointerCursor(this);
    if (look_.fixedSize) setFixedSize(look_.fixedSize->toSize());
    setSizePolicy(look_.fillsWidth ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (action) connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
}

void EditorButton::setLook(EditorButtonLook look) {
    look_ = std::move(look);
    setFont(look_.font);
    if (look_.fixedSize) setFixedSize(look_.fixedSize->toSize());
    updateGeometry();
    update();
}

void EditorButton::setHint(const QString& hint) {
    // A symbol alone is named by its hint, unless the caller gave it a name of its own.
    const bool namedByHint = text().isEmpty() && (accessibleName().isEmpty() || accessibleName() == this->hint());
    HoverHint::attach(this, hint);
    if (namedByHint) setAccessibleName(hint);
}

double EditorButton::contentWidth() const {
    double width = text().isEmpty() ? 0 : QFontMetricsF(font()).horizontalAdvance(text());
    if (!look_.symbol.empty()) width += look_.symbolSize + (text().isEmpty() ? 0 : look_.gap);
    return width;
}

QSize EditorButton::sizeHint() const {
    if (look_.fixedSize) return look_.fixedSize->toSize();
    double height = std::max(text().isEmpty() ? 0 : QFontMetricsF(font()).height(), look_.symbolSize);
    return {static_cast<int>(std::ceil(contentWidth() + look_.padding.left() + look_.padding.right())),
            static_cast<int>(std::ceil(height + look_.padding.top() + look_.padding.bottom()))};
}

QSize EditorButton::minimumSizeHint() const {
    QSize hint = sizeHint();
    // A full-width label may share its row, so only its height is fixed.
    if (look_.fillsWidth) hint.setWidth(static_cast<int>(look_.padding.left() + look_.padding.right()));
    return hint;
}

void EditorButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(look_.opacity);
    PopoverStyle::roundedRect(painter, rect(), look_.radius, look_.fill, look_.line, 1);
    if (hasFocus()) {
        // Inside an outline, not over it.
        const double inset = look_.line.alpha() > 0 ? 2.5 : 0.5;
        PopoverStyle::focusRing(painter, QRectF(rect()).adjusted(inset, inset, -inset, -inset),
                                std::max(look_.radius - inset, 3.0), look_.content);
    }
    QRectF inner = QRectF(rect()).marginsRemoved(look_.padding);
    double x = inner.center().x() - contentWidth() / 2;
    if (!look_.symbol.empty()) {
        QRectF box(x, inner.center().y() - look_.symbolSize / 2, look_.symbolSize, look_.symbolSize);
        PMSymbol::paint(painter, box, look_.symbol, look_.content);
        x += look_.symbolSize + look_.gap;
    }
    if (text().isEmpty()) return;
    painter.setFont(font());
    painter.setPen(look_.content);
    QString shown = QFontMetricsF(font()).elidedText(text(), Qt::ElideRight, inner.right() - x + 1);
    painter.drawText(QRectF(x, inner.top(), inner.right() - x + 1, inner.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     shown);
}

} // namespace App
