#include "app/Popover/WindowRowButton.h"

#include "app/Common/PMFont.h"
#include "app/Common/PMSymbol.h"
#include "app/Common/PopoverStyle.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace App {
namespace {

constexpr double windowRowPadX = 8;
constexpr double windowRowPadY = 5;
constexpr double windowRowSymbol = 12;
constexpr double windowRowGap = 8;

const QFont& windowTitleFont() {
    static const QFont font = PMFont::make(12);
    return font;
}

const QFont& windowAppFont() {
    static const QFont font = PMFont::make(10);
    return font;
}

} // namespace

WindowRowButton::WindowRowButton(PopoverViewState::WindowRow row, const PMPalette& palette, QWidget* parent)
    : QAbstractButton(parent), AccessibleChoice(Kind::option), row_(std::move(row)), palette_(palette) {
    setAccessibleName(QString::fromStdString(row_.title + " \u2014 " + row_.appName));
    setFocusPolicy(Qt::TabFocus);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

double WindowRowButton::textWidth(int width) const {
    return std::max(0.0, width - 2 * windowRowPadX - windowRowSymbol - windowRowGap);
}

QRectF WindowRowButton::appNameRect(double left, double top, double width) const {
    return QFontMetricsF(windowAppFont())
        .boundingRect(QRectF(left, top, width, 1e6), Qt::TextWordWrap | Qt::AlignLeft,
                      QString::fromStdString(row_.appName));
}

void WindowRowButton::setSelected(bool selected) {
    if (selected == row_.isSelected) return;
    row_.isSelected = selected;
    announceChosenChange(*this);
    update();
}

int WindowRowButton::heightForWidth(int width) const {
    double titleHeight = QFontMetricsF(windowTitleFont()).height();
    double appHeight = appNameRect(0, 0, textWidth(width)).height();
    double content = std::max(windowRowSymbol, titleHeight + appHeight);
    return static_cast<int>(std::ceil(content + 2 * windowRowPadY));
}

QSize WindowRowButton::sizeHint() const { return {284, heightForWidth(284)}; }

void WindowRowButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (row_.isSelected) PopoverStyle::roundedRect(painter, rect(), 6, palette_.s2);
    double room = textWidth(width());
    double titleHeight = QFontMetricsF(windowTitleFont()).height();
    double contentHeight = titleHeight + appNameRect(0, 0, room).height();
    double top = (height() - contentHeight) / 2;
    PMSymbol::paint(painter, QRectF(windowRowPadX, (height() - windowRowSymbol) / 2, windowRowSymbol, windowRowSymbol),
                    "macwindow", palette_.faint);
    double left = windowRowPadX + windowRowSymbol + windowRowGap;
    QString title =
        QFontMetricsF(windowTitleFont()).elidedText(QString::fromStdString(row_.title), Qt::ElideRight, room);
    painter.setFont(windowTitleFont());
    painter.setPen(palette_.text);
    painter.drawText(QRectF(left, top, room, titleHeight), Qt::AlignLeft | Qt::AlignVCenter, title);
    painter.setFont(windowAppFont());
    painter.setPen(palette_.text3);
    painter.drawText(appNameRect(left, top + titleHeight, room), Qt::TextWordWrap | Qt::AlignLeft,
                     QString::fromStdString(row_.appName));
}

} // namespace App
