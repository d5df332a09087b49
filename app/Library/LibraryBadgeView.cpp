#include "app/Library/LibraryBadgeView.h"

#include "app/Common/PMFont.h"
#include "app/Library/LibraryPaint.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace App {

namespace {

const QFont& badgeFont() {
    static const QFont font = PMFont::make(12, QFont::Medium);
    return font;
}

} // namespace

LibraryBadgeView::LibraryBadgeView(QString text, QColor dot, QColor fill, QColor textColor, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), dot_(dot), fill_(fill), textColor_(textColor) {
    setObjectName(QStringLiteral("libraryBadge"));
    setAccessibleName(text_);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(sizeHint());
}

LibraryBadgeView* LibraryBadgeView::make(LibraryBadge badge, const PMPalette& palette, QWidget* parent) {
    switch (badge) {
    case LibraryBadge::none:
        return nullptr;
    case LibraryBadge::interrupted:
        return new LibraryBadgeView(text(badge), palette.warnFill, palette.warnWeak, palette.warning, parent);
    case LibraryBadge::linkLive:
        return new LibraryBadgeView(text(badge), palette.good, palette.goodWeak, palette.good, parent);
    }
    return nullptr;
}

QString LibraryBadgeView::text(LibraryBadge badge) {
    switch (badge) {
    case LibraryBadge::none:
        return {};
    case LibraryBadge::interrupted:
        return QStringLiteral("Interrupted");
    case LibraryBadge::linkLive:
        return QStringLiteral("Link live");
    }
    return {};
}

QSize LibraryBadgeView::sizeHint() const {
    double text = QFontMetricsF(badgeFont()).horizontalAdvance(text_);
    return QSize(int(std::ceil(10 + 6 + 6 + text + 10)), 24);
}

void LibraryBadgeView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF box(rect());
    LibraryPaint::roundedRect(painter, box, box.height() / 2, fill_);
    painter.setPen(Qt::NoPen);
    painter.setBrush(dot_);
    painter.drawEllipse(QRectF(10, box.height() / 2 - 3, 6, 6));
    painter.setPen(textColor_);
    painter.setFont(badgeFont());
    painter.drawText(QRectF(22, 0, box.width() - 32, box.height()), Qt::AlignVCenter | Qt::AlignLeft, text_);
}

} // namespace App
