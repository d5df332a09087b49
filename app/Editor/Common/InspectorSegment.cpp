#include "app/Editor/Common/InspectorSegment.h"

#include "app/Common/PMFont.h"
#include "app/Common/PopoverStyle.h"
#include "app/Editor/Common/PointerCursor.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace App {
namespace {

constexpr double segmentPaddingX = 12;
constexpr double segmentPaddingY = 5;

} // namespace

InspectorSegment::InspectorSegment(const QString& title, bool on, const PMPalette& palette,
                                   std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), AccessibleChoice(Kind::option), on_(on), palette_(palette) {
    setText(title);
    setFont(PMFont::make(11, QFont::Medium));
    setAccessibleName(title);
    setCheckable(false);
    setFocusPolicy(Qt::TabFocus);
    pointerCursor(this);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (action) connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
}

QSize InspectorSegment::sizeHint() const {
    QFontMetricsF metrics(font());
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text()) + 2 * segmentPaddingX)),
            static_cast<int>(std::ceil(metrics.height() + 2 * segmentPaddingY))};
}

void InspectorSegment::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (on_) PopoverStyle::roundedRect(painter, rect(), 6, palette_.segSel, palette_.border, 1);
    painter.setFont(font());
    painter.setPen(on_ ? palette_.text : palette_.text3);
    painter.drawText(rect(), Qt::AlignCenter, text());
    if (hasFocus()) PopoverStyle::focusRing(painter, QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5), 4.5, palette_.text);
}

} // namespace App
