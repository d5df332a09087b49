#include "app/Common/MenuActionReading.h"

#include <QAction>
#include <QMenu>

namespace App {

MenuActionReading::MenuActionReading(QAction* action) : action_(action) {}

QObject* MenuActionReading::object() const { return action_; }

QWindow* MenuActionReading::window() const { return isValid() ? menu()->windowHandle() : nullptr; }

QAccessibleInterface* MenuActionReading::parent() const {
    return isValid() ? QAccessible::queryAccessibleInterface(menu()) : nullptr;
}

QRect MenuActionReading::rect() const {
    if (!isValid()) return {};
    const QRect place = menu()->actionGeometry(action_);
    return {menu()->mapToGlobal(place.topLeft()), place.size()};
}

QMenu* MenuActionReading::menu() const { return action_ ? qobject_cast<QMenu*>(action_->parent()) : nullptr; }

QAccessible::State MenuActionReading::shownState() const {
    QAccessible::State state;
    if (!isValid() || !menu()->isVisible() || !action_->isVisible()) state.invisible = true;
    return state;
}

} // namespace App
