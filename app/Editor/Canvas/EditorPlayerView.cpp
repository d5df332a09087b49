#include "app/Editor/Canvas/EditorPlayerView.h"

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
    // A hidden view shows nothing: the player keeps the size it last had until the view is shown.
    if (player_ && isVisible()) player_->setPictureArea(pictureArea());
}

void EditorPlayerView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    tellPictureArea();
}

void EditorPlayerView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    tellPictureArea();
}

bool EditorPlayerView::event(QEvent* event) {
    bool handled = QWidget::event(event);
    // Sent as the window moves to another screen, whose scale may differ.
    if (event->type() == QEvent::ScreenChangeInternal) tellPictureArea();
    return handled;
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
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The painter fills only the device pixels whose centres the picture covers: an edge that falls short of a
    // pixel's centre would leave a line of the black beneath showing along the picture, so the picture reaches out
    // to the whole device pixels its edges fall in (stretched by under a pixel).
    const QRectF fitted = fittedRect(picture_.size(), size());
    const qreal ratio = devicePixelRatioF();
    const QRectF covered(QPointF(std::floor(fitted.left() * ratio), std::floor(fitted.top() * ratio)) / ratio,
                         QPointF(std::ceil(fitted.right() * ratio), std::ceil(fitted.bottom() * ratio)) / ratio);
    painter.drawImage(covered, picture_);
}

} // namespace App
