#include "app/Common/FocusOrder.h"

#include <QSet>
#include <QWidget>

namespace App::FocusOrder {

namespace {

bool takesTab(const QWidget& widget) { return (widget.focusPolicy() & Qt::TabFocus) != 0; }

void chain(const QList<QWidget*>& order) {
    for (qsizetype i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

} // namespace

QList<QWidget*> reachable(const QWidget& root) {
    QList<QWidget*> found;
    const QWidget* window = root.window();
    for (QWidget* widget = window->nextInFocusChain(); widget && widget != window; widget = widget->nextInFocusChain())
        if (takesTab(*widget) && (widget == &root || root.isAncestorOf(widget))) found.append(widget);
    return found;
}

void chainParts(const QList<QWidget*>& parts) {
    QList<QWidget*> wanted;
    const QWidget* window = nullptr;
    for (const QWidget* part : parts) {
        if (!part) continue;
        wanted.append(reachable(*part));
        window = part->window();
    }
    if (!window) return;
    // The same widgets in the chain as it runs now, to leave a chain that is already right untouched.
    const QSet<QWidget*> members(wanted.begin(), wanted.end());
    QList<QWidget*> present;
    for (QWidget* widget = window->nextInFocusChain(); widget && widget != window; widget = widget->nextInFocusChain())
        if (members.contains(widget)) present.append(widget);
    if (present != wanted) chain(wanted);
}

} // namespace App::FocusOrder
