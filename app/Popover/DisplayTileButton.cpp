#include "app/Popover/DisplayTileButton.h"

#include "app/Common/PMFont.h"
#include "app/Common/PMSymbol.h"
#include "app/Common/PopoverStyle.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace App {
namespace {

constexpr double tileRadius = 7;
constexpr double tileOverlayInset = 5;

} // namespace

DisplayTileButton::DisplayTileButton(PopoverViewState::DisplayTile tile, const PMPalette& palette, QWidget* parent)
    : QAbstractButton(parent), AccessibleChoice(Kind::option), tile_(std::move(tile)), palette_(palette) {
    setAccessibleName(QString::fromStdString(tile_.name));
    setFocusPolicy(Qt::TabFocus);
    describePicture();
}

void DisplayTileButton::describePicture() {
    setAccessibleDescription(tile_.thumbnail.isNull() ? QString::fromUtf8(placeholderText).replace('\n', ' ')
                                                      : QString());
}

void DisplayTileButton::paintPicture(QPainter& painter, const QRectF& box) const {
    if (!tile_.thumbnail.isNull()) {
        // Fills the tile keeping its aspect; what overflows is clipped.
        QSizeF picture = QSizeF(tile_.thumbnail.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
        QRectF target(box.center().x() - picture.width() / 2, box.center().y() - picture.height() / 2, picture.width(),
                      picture.height());
        painter.drawImage(target, tile_.thumbnail);
        return;
    }
    painter.fillRect(box, palette_.s2);
    QFont caption = PMFont::make(8);
    QFontMetricsF metrics(caption);
    double textHeight = 2 * metrics.lineSpacing();
    double columnHeight = 16 + 4 + textHeight;
    double top = box.center().y() - columnHeight / 2;
    PMSymbol::paint(painter, QRectF(box.center().x() - 8, top, 16, 16), "display", palette_.faint);
    painter.setFont(caption);
    painter.setPen(palette_.text3);
    painter.drawText(QRectF(box.left(), top + 20, box.width(), textHeight), Qt::AlignHCenter | Qt::AlignTop,
                     QString::fromUtf8(placeholderText));
}

void DisplayTileButton::paintBadge(QPainter& painter, const QRectF& box) const {
    const QFont& mono = PMFont::mono();
    QFontMetricsF metrics(mono);
    QString live = QStringLiteral("LIVE");
    double width = 5 + 4 + 3 + metrics.horizontalAdvance(live) + 5;
    double height = std::max(4.0, metrics.height()) + 2 * 2;
    QRectF badge(box.right() - tileOverlayInset - width, box.top() + tileOverlayInset, width, height);
    PopoverStyle::roundedRect(painter, badge, 4, QColor(0, 0, 0, static_cast<int>(0.55 * 255)));
    PopoverStyle::roundedRect(painter, QRectF(badge.left() + 5, badge.center().y() - 2, 4, 4), 2, QColor(255, 90, 71));
    painter.setFont(mono);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(badge.left() + 12, badge.top(), badge.width() - 12, badge.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, live);
}

void DisplayTileButton::paintName(QPainter& painter, const QRectF& box) const {
    const QFont& mono = PMFont::mono();
    QFontMetricsF metrics(mono);
    double room = box.width() - 2 * tileOverlayInset - 2 * 5;
    QString name = metrics.elidedText(QString::fromStdString(tile_.name), Qt::ElideRight, room);
    double width = metrics.horizontalAdvance(name) + 2 * 5;
    double height = metrics.height() + 2 * 1;
    QRectF label(box.left() + tileOverlayInset, box.bottom() - tileOverlayInset - height, width, height);
    PopoverStyle::roundedRect(painter, label, 4, QColor(0, 0, 0, static_cast<int>(0.5 * 255)));
    painter.setFont(mono);
    painter.setPen(Qt::white);
    painter.drawText(label, Qt::AlignCenter, name);
}

void DisplayTileButton::setStill(const QImage& thumbnail, bool isLive) {
    tile_.thumbnail = thumbnail;
    tile_.isLive = isLive;
    describePicture();
    update();
}

void DisplayTileButton::setSelected(bool selected) {
    if (selected == tile_.isSelected) return;
    tile_.isSelected = selected;
    announceChosenChange(*this);
    update();
}

void DisplayTileButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QRectF box = rect();
    QPainterPath clip;
    clip.addRoundedRect(box, tileRadius, tileRadius);
    painter.save();
    painter.setClipPath(clip);
    paintPicture(painter, box);
    if (tile_.isLive) paintBadge(painter, box);
    paintName(painter, box);
    painter.restore();
    double line = tile_.isSelected ? 2 : 1;
    PopoverStyle::roundedRect(painter, box, tileRadius, Qt::transparent,
                              tile_.isSelected ? palette_.accent : palette_.border, line);
}

} // namespace App
