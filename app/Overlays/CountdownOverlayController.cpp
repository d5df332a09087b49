#include "app/Overlays/CountdownOverlayController.h"

#include "Platform/x11/X11GlobalShortcut.h"
#include "app/Common/AppLog.h"
#include "app/Overlays/CountdownOverlayView.h"

namespace App {

CountdownOverlayController::CountdownOverlayController(uint32_t displayID, std::function<void()> onComplete,
                                                       std::function<void()> onCancel, int seconds, QObject* parent)
    : QObject(parent), remaining_(seconds), displayID_(displayID), onComplete_(std::move(onComplete)),
      onCancel_(std::move(onCancel)) {
    ticker_.setInterval(1000);
    connect(&ticker_, &QTimer::timeout, this, [this] { tick(); });
}

CountdownOverlayController::~CountdownOverlayController() {
    escape_.reset();
    if (window_) {
        window_->hide();
        window_->deleteLater();
    }
}

void CountdownOverlayController::present(const Platform::DisplayLayout& layout) {
    const Platform::Display* display = layout.display(displayID_);
    if (!display) display = layout.mainDisplay();
    if (!display && !layout.displays.empty()) display = &layout.displays.front();
    if (!display) {
        finish();
        if (onComplete_) onComplete_();
        return;
    }
    window_ = new CountdownOverlayView(remaining_);
    window_->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                            Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus |
                            Qt::WindowTransparentForInput);
    window_->setAttribute(Qt::WA_ShowWithoutActivating);
    const Platform::Point origin = layout.rootPoint(display->bounds.origin());
    window_->setGeometry(int(origin.x), int(origin.y), int(display->bounds.width * layout.backingScale),
                         int(display->bounds.height * layout.backingScale));
    window_->show();
    window_->raise();
    using Grab = Platform::X11GlobalShortcut;
    escape_ = std::make_unique<Grab>(QKeyCombination(Qt::Key_Escape), std::string(), Grab::ModifierMatch::any);
    // Window managers bind Esc with modifiers (openbox's Ctrl+Alt+Esc, say), which refuses a grab of Esc with any
    // modifiers at all: then Esc alone (with the lock keys) is what the count listens to.
    if (escape_->registration() == Grab::Registration::taken)
        escape_ = std::make_unique<Grab>(QKeyCombination(Qt::Key_Escape));
    if (escape_->registration() == Grab::Registration::registered) {
        // Queued: cancelling drops the grab, which must not happen while it is still reading the press.
        connect(escape_.get(), &Grab::activated, this, &CountdownOverlayController::cancel, Qt::QueuedConnection);
    } else {
        qCWarning(appOverlaysLog, "Countdown cannot hear Esc%s",
                  escape_->registration() == Grab::Registration::taken ? ": another program holds the key" : "");
        escape_.reset();
    }
    ticker_.start();
}

void CountdownOverlayController::cancel() {
    if (finished_) return;
    finish();
    if (onCancel_) onCancel_();
}

std::optional<uint32_t> CountdownOverlayController::windowID() const {
    if (!window_) return std::nullopt;
    return static_cast<uint32_t>(window_->winId());
}

void CountdownOverlayController::tick() {
    if (finished_) return;
    if (remaining_ > 1) {
        --remaining_;
        if (window_) window_->setRemaining(remaining_);
        return;
    }
    finish();
    if (onComplete_) onComplete_();
}

void CountdownOverlayController::finish() {
    if (finished_) return;
    finished_ = true;
    ticker_.stop();
    escape_.reset();
    if (window_) {
        window_->hide();
        window_->deleteLater();
        window_ = nullptr;
    }
}

} // namespace App
