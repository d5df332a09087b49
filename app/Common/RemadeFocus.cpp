#include "app/Common/RemadeFocus.h"

#include <QWidget>

namespace App {

RemadeFocus::RemadeFocus(const QWidget* part) {
    const QWidget* focused = part != nullptr ? part->window()->focusWidget() : nullptr;
    if (focused == nullptr || !part->isAncestorOf(focused)) return;
    held_ = true;
    name_ = focused->objectName();
    reading_ = focused->accessibleName();
}

bool RemadeFocus::restoreUnder(const QWidget& part) const {
    if (!held_) return false;
    for (QWidget* control : part.findChildren<QWidget*>(name_)) {
        if (control->accessibleName() != reading_ || control->focusPolicy() == Qt::NoFocus || !control->isEnabled() ||
            !control->isVisibleTo(&part))
            continue;
        control->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return false;
}

} // namespace App
