#include "app/UI/PopupLookButton.h"

#include "app/UI/PMSymbol.h"
#include "app/UI/PopoverStyle.h"

#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>

#include <cmath>

namespace App {
namespace {

constexpr double padLeading = 11;
constexpr double padTrailing = 8;
constexpr double padY = 5;
constexpr double gap = 6;
constexpr double chevron = 8;

} // namespace

PopupLookButton::PopupLookButton(const QString& title, const PMPalette& palette, QWidget* parent)
    : QAbstractButton(parent), palette_(palette) {
    setText(title);
    setAccessibleName(title);
    setFont(PopoverStyle::font(12));
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

void PopupLookButton::setMenu(QMenu* menu) {
    menu_ = menu;
    menu->setParent(this, menu->windowFlags());
    setFocusPolicy(Qt::TabFocus);
    // Sized to its content: the menu's label is never cut.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] { menu_->popup(mapToGlobal(QPoint(0, height()))); });
}

QSize PopupLookButton::sizeHint() const {
    QFontMetricsF metrics(font());
    double width = padLeading + metrics.horizontalAdvance(text()) + gap + chevron + padTrailing;
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(metrics.height() + 2 * padY))};
}

QSize PopupLookButton::minimumSizeHint() const {
    if (menu_) return sizeHint();
    return {static_cast<int>(padLeading + gap + chevron + padTrailing + 20), sizeHint().height()};
}

void PopupLookButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    PopoverStyle::roundedRect(painter, rect(), 6, palette_.ctrlBg, palette_.ctrlBorder, 0.5);
    QFontMetricsF metrics(font());
    double room = width() - padLeading - gap - chevron - padTrailing;
    QString title = metrics.elidedText(text(), Qt::ElideRight, room);
    double textWidth = metrics.horizontalAdvance(title);
    painter.setFont(font());
    painter.setPen(palette_.text);
    painter.drawText(QRectF(padLeading, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, title);
    PMSymbol::paint(painter, QRectF(padLeading + textWidth + gap, (height() - chevron) / 2, chevron, chevron),
                    "chevron.down", palette_.text);
}

} // namespace App
