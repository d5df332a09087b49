#include "app/Common/MenuPlacement.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace App::MenuPlacement {

namespace {

bool lastInputWasPointer = false;

class InputWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::ContextMenu:
            lastInputWasPointer = event->type() != QEvent::ContextMenu ||
                                  static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Mouse;
            break;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
            lastInputWasPointer = false;
            break;
        default:
            break;
        }
        return false;
    }
};

QRect screenArea(const QWidget& control) {
    QScreen* screen = control.screen();
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

} // namespace

QPoint nextTo(const QRect& control, QSize menu, const QRect& area) {
    QPoint at(control.left(), control.bottom() + 1);
    if (!area.isValid()) return at;
    const bool roomBelow = at.y() + menu.height() <= area.bottom() + 1;
    const bool roomAbove = control.top() - menu.height() >= area.top();
    if (!roomBelow && roomAbove) at.setY(control.top() - menu.height());
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - menu.width())));
    return at;
}

void watchInput() {
    static QPointer<InputWatch> watch;
    if (watch || qApp == nullptr) return;
    watch = new InputWatch(qApp);
    qApp->installEventFilter(watch);
}

bool pointerOpened() { return lastInputWasPointer; }

void openNextTo(QMenu& menu, const QWidget& control) {
    const QRect global(control.mapToGlobal(QPoint(0, 0)), control.size());
    menu.popup(nextTo(global, menu.sizeHint(), screenArea(control)));
}

void openWhereAsked(QMenu& menu, const QWidget* control) {
    if (control == nullptr || pointerOpened()) {
        menu.popup(QCursor::pos());
        return;
    }
    openNextTo(menu, *control);
}

} // namespace App::MenuPlacement
