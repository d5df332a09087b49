#include "app/Common/RemadeFocus.h"

#include <QWidget>

namespace App {

QWidget* focusedControlUnder(const QWidget* part) {
    QWidget* focused = part != nullptr ? part->window()->focusWidget() : nullptr;
    return focused != nullptr && part->isAncestorOf(focused) ? focused : nullptr;
}

RemadeFocus::RemadeFocus(const QWidget* part) {
    const QWidget* focused = focusedControlUnder(part);
    if (focused == nullptr) return;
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
