#include "app/Popover/ModeSegmentButton.h"

#include "app/Common/PMFont.h"
#include "app/Common/PopoverStyle.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace App {

ModeSegmentButton::ModeSegmentButton(const QString& title, bool selected, const PMPalette& palette, QWidget* parent)
    : QAbstractButton(parent), AccessibleChoice(Kind::option), selected_(selected), palette_(palette) {
    setText(title);
    setAccessibleName(title);
    setFont(selected ? PMFont::segSel() : PMFont::seg());
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize ModeSegmentButton::sizeHint() const {
    QFontMetricsF metrics(font());
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text()))),
            static_cast<int>(std::ceil(metrics.height())) + 2 * 5};
}

void ModeSegmentButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (selected_) {
        QRectF box = rect();
        PopoverStyle::roundedRect(painter, box.translated(0, 1), 6, QColor(0, 0, 0, static_cast<int>(0.14 * 255)));
        PopoverStyle::roundedRect(painter, box, 6, palette_.segSel);
    }
    painter.setFont(font());
    painter.setPen(selected_ ? palette_.text : palette_.text2);
    painter.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace App
