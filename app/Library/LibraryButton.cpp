#include "app/Library/LibraryButton.h"

#include <QKeyEvent>
#include <QPainter>

namespace App {

LibraryButton::LibraryButton(const QString& objectName, const QString& accessibleName, QSize size, Painter painter,
                             QWidget* parent)
    : QAbstractButton(parent), size_(size), painter_(std::move(painter)) {
    setObjectName(objectName);
    setAccessibleName(accessibleName);
    setText(accessibleName);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(size_);
}

void LibraryButton::setLook(QSize size, Painter painter) {
    size_ = size;
    painter_ = std::move(painter);
    setFixedSize(size_);
    update();
}

void LibraryButton::setFocusColor(QColor color) {
    focusColor_ = color;
    update();
}

void LibraryButton::setDrawsFocus(bool draws) {
    drawsFocus_ = draws;
    update();
}

void LibraryButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The plain style's pressed look: the whole label dims.
    if (isDown()) painter.setOpacity(0.6);
    if (painter_) painter_(painter, QRectF(rect()));
    if (hasFocus() && drawsFocus_) {
        painter.setOpacity(1);
        QPen focus(focusColor_.isValid() ? focusColor_ : palette().color(QPalette::Highlight), 2);
        painter.setPen(focus);
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
    }
}

void LibraryButton::keyPressEvent(QKeyEvent* event) {
    // A plain button takes Up and Down for Shift+Tab and Tab; here they are the view's around it (the list's rows).
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) return event->ignore();
    QAbstractButton::keyPressEvent(event);
}

AnchoredButton::AnchoredButton(const QString& objectName, const QString& accessibleName, QSize size, Painter painter,
                               QWidget* parent)
    : LibraryButton(objectName, accessibleName, size, std::move(painter), parent) {
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (action_) action_(frameInWindow());
    });
}

QRectF AnchoredButton::frameInWindow() const { return QRectF(QRectF(mapTo(window(), QPoint(0, 0)), size())); }

} // namespace App
