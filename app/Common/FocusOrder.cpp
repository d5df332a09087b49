#include "app/Common/FocusOrder.h"

#include <QHash>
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
    QHash<const QWidget*, qsizetype> partAt;
    const QWidget* window = nullptr;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (!parts[i]) continue;
        partAt.insert(parts[i], i);
        window = parts[i]->window();
    }
    if (!window) return;
    // One walk of the chain: a window may hold tens of thousands of widgets that take no Tab (a transcript's words),
    // so each widget is looked at once, and only those Tab reaches are placed under their part.
    QList<QList<QWidget*>> byPart(parts.size());
    QList<QWidget*> present;
    for (QWidget* widget = window->nextInFocusChain(); widget && widget != window;
         widget = widget->nextInFocusChain()) {
        if (!takesTab(*widget)) continue;
        for (const QWidget* up = widget; up && up != window; up = up->parentWidget()) {
            const auto part = partAt.constFind(up);
            if (part == partAt.cend()) continue;
            byPart[*part].append(widget);
            present.append(widget);
            break;
        }
    }
    QList<QWidget*> wanted;
    for (const QList<QWidget*>& part : byPart) wanted.append(part);
    // A chain that already runs so is left untouched.
    if (present != wanted) chain(wanted);
}

} // namespace App::FocusOrder
