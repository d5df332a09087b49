#include "app/Common/FocusReturn.h"

namespace App {

FocusReturn::FocusReturn(QWidget* window) : window_(window ? window->window() : nullptr) {
    if (window_) opener_ = window_->focusWidget();
}

void FocusReturn::giveBack() const {
    if (!window_ || !window_->isVisible()) return;
    // Focused first: the activation then lands on the opener rather than on the first control of the window.
    refocus();
    window_->raise();
    window_->activateWindow();
}

bool FocusReturn::refocus() const {
    if (!window_ || !opener_ || opener_->window() != window_ || !opener_->isVisible() || !opener_->isEnabled() ||
        opener_->focusPolicy() == Qt::NoFocus)
        return false;
    opener_->setFocus(Qt::ActiveWindowFocusReason);
    return true;
}

void FocusReturn::giveBackWhenGone(QObject* dialog) const {
    if (dialog == nullptr || !window_) return giveBack();
    // Queued: the dialog's lists are closed by the time it is destroyed, but the call comes from within its
    // destructor.
    QObject::connect(
        dialog, &QObject::destroyed, window_, [self = *this] { self.giveBack(); }, Qt::QueuedConnection);
}

} // namespace App
