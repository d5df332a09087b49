#include "app/Popover/PopoverWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace App {

namespace {
constexpr int anchorGap = 4;
// The closing press reaches the icon within the same few events; a later click on it is a new one, even when the
// press that closed the popover never got there.
constexpr qint64 closingPressWindowMs = 400;
} // namespace

PopoverWindow::PopoverWindow(QWidget* parent) : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("popover"));
    setWindowTitle(QStringLiteral("Pallimor Recorder"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void PopoverWindow::setContent(QWidget* content) {
    if (content_) delete content_.data();
    content_ = content;
    if (content != nullptr) layout()->addWidget(content);
}

QPoint PopoverWindow::placement(const QRect& anchor, const QSize& size, const QRect& screen) {
    int x = anchor.center().x() - size.width() / 2;
    int y = anchor.bottom() + 1 + anchorGap;
    if (y + size.height() > screen.bottom() + 1 && anchor.top() - anchorGap - size.height() >= screen.top()) {
        y = anchor.top() - anchorGap - size.height();
    }
    x = std::clamp(x, screen.left(), std::max(screen.left(), screen.right() + 1 - size.width()));
    y = std::clamp(y, screen.top(), std::max(screen.top(), screen.bottom() + 1 - size.height()));
    return {x, y};
}

void PopoverWindow::showUnder(const QRect& anchor) {
    closingPress_.reset();
    adjustSize();
    QScreen* screen = QGuiApplication::screenAt(anchor.center());
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    QRect area = screen != nullptr ? screen->availableGeometry() : QRect(anchor.topLeft(), size());
    move(placement(anchor, size(), area));
    show();
    raise();
    activateWindow();
}

void PopoverWindow::dismiss() {
    closeAllowed_ = true;
    close();
}

bool PopoverWindow::closedByPressIn(const QRect& area) {
    bool inside = closingPress_ && area.contains(*closingPress_) && sinceClosingPress_.elapsed() < closingPressWindowMs;
    closingPress_.reset();
    return inside;
}

void PopoverWindow::closeEvent(QCloseEvent* event) {
    if (!closeAllowed_) {
        event->ignore();
        return;
    }
    closeAllowed_ = false;
    QWidget::closeEvent(event);
}

void PopoverWindow::showEvent(QShowEvent* event) {
    // The application's quit asks it to close, a close it must let through; it watches for one only while it shows,
    // since a filter on the application sees every event.
    qApp->installEventFilter(this);
    QWidget::showEvent(event);
}

bool PopoverWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == qApp && event->type() == QEvent::Quit) closeAllowed_ = true;
    return QWidget::eventFilter(watched, event);
}

void PopoverWindow::hideEvent(QHideEvent* event) {
    qApp->removeEventFilter(this);
    closeAllowed_ = false;
    QWidget::hideEvent(event);
    emit closed();
}

void PopoverWindow::mousePressEvent(QMouseEvent* event) {
    // A popup sees the press that closes it: one outside its own rectangle.
    if (!rect().contains(event->position().toPoint())) {
        closingPress_ = event->globalPosition().toPoint();
        sinceClosingPress_.start();
        closeAllowed_ = true;
    }
    QWidget::mousePressEvent(event);
}

void PopoverWindow::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Cancel)) closeAllowed_ = true;
    QWidget::keyPressEvent(event);
}

void PopoverWindow::paintEvent(QPaintEvent*) {
    // Square corners: without a compositor (plain X11) a translucent corner would show black.
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace App
