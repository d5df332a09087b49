#include "app/Shell/ApplicationAccessible.h"

#include <QGuiApplication>
#include <QWindow>

namespace App {
namespace {

QAccessibleInterface* applicationRoot(const QString&, QObject* object) {
    // Asked for the application object first by its class name, then by its base classes' names: only one answer.
    if (object != nullptr && object == QCoreApplication::instance()) return new ApplicationAccessible();
    return nullptr;
}

} // namespace

void ApplicationAccessible::install() { QAccessible::installFactory(applicationRoot); }

QObjectList ApplicationAccessible::windows() {
    QObjectList list;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->type() == Qt::Desktop) continue;
        if (window->type() == Qt::Popup && !window->isVisible()) continue;
        if (QAccessibleInterface* root = window->accessibleRoot())
            if (root->object() != nullptr) list.append(root->object());
    }
    return list;
}

int ApplicationAccessible::childCount() const { return int(windows().size()); }

int ApplicationAccessible::indexOfChild(const QAccessibleInterface* child) const {
    if (child == nullptr) return -1;
    return int(windows().indexOf(child->object()));
}

QAccessibleInterface* ApplicationAccessible::child(int index) const {
    const QObjectList list = windows();
    if (index < 0 || index >= list.size()) return nullptr;
    return QAccessible::queryAccessibleInterface(list.at(index));
}

} // namespace App
