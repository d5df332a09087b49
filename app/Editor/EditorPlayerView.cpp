#include "app/Editor/EditorPlayerView.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

namespace App {

EditorPlayerView::EditorPlayerView(Platform::Player* player, QWidget* parent) : QWidget(parent) {
    setObjectName("editorPlayer");
    setAccessibleName("Preview");
    // The picture covers what it shows; the letterbox bars are painted too, so nothing beneath needs drawing.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setPlayer(player);
}

EditorPlayerView::~EditorPlayerView() {
    if (player_) player_->setFrameSink({});
}

void EditorPlayerView::setPlayer(Platform::Player* player) {
    if (player_ == player) return;
    if (player_) player_->setFrameSink({});
    player_ = player;
    picture_ = QImage();
    if (player) {
        QPointer<EditorPlayerView> self(this);
        player->setFrameSink([self](const QImage& frame, Platform::MediaTime time) {
            if (self) self->showPicture(frame, time);
        });
        ++attachCount_;
        tellPictureArea();
    }
    update();
}

QSize EditorPlayerView::pictureArea() const {
    qreal ratio = devicePixelRatioF();
    return {int(std::lround(width() * ratio)), int(std::lround(height() * ratio))};
}

void EditorPlayerView::tellPictureArea() {
    if (player_) player_->setPictureArea(pictureArea());
}

bool EditorPlayerView::event(QEvent* event) {
    // Moved to a screen of another scale: the same size takes another count of device pixels.
    if (event->type() == QEvent::ScreenChangeInternal) tellPictureArea();
    return QWidget::event(event);
}

void EditorPlayerView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    tellPictureArea();
}

void EditorPlayerView::showPicture(const QImage& frame, Platform::MediaTime time) {
    picture_ = frame; // shares the player's pixels
    pictureTime_ = time;
    update();
    emit pictureShown(time);
}

QRectF EditorPlayerView::fittedRect(QSizeF picture, QSizeF view) {
    if (picture.isEmpty() || view.isEmpty()) return {};
    QSizeF fitted = picture.scaled(view, Qt::KeepAspectRatio);
    return {QPointF((view.width() - fitted.width()) / 2, (view.height() - fitted.height()) / 2), fitted};
}

void EditorPlayerView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (picture_.isNull()) return;
    // A picture made for this area is as large as it shows: drawn on whole device pixels, it is copied, not scaled.
    qreal ratio = devicePixelRatioF();
    QSize area = pictureArea();
    QSize fitted = fittedRect(picture_.size(), area).size().toSize();
    if (std::abs(fitted.width() - picture_.width()) <= 1 && std::abs(fitted.height() - picture_.height()) <= 1) {
        QPointF corner((area.width() - picture_.width()) / 2, (area.height() - picture_.height()) / 2);
        painter.drawImage(QRectF(corner / ratio, QSizeF(picture_.size()) / ratio), picture_);
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(fittedRect(picture_.size(), size()), picture_);
}

} // namespace App
