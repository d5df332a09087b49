#include "app/Common/OverlayShape.h"

#include "Platform/x11/X11Compositing.h"

#include <QEvent>
#include <QWidget>

namespace App {

OverlayShape::OverlayShape(QWidget* window, Shape shape) : QObject(window), window_(window), shape_(std::move(shape)) {
    window->installEventFilter(this);
}

void OverlayShape::refresh() {
    if (cut_) {
        // The pill's owner refreshes with every state, most of which leave the shape as it was.
        QRegion region = shape_();
        if (region != window_->mask()) window_->setMask(region);
    } else if (!window_->mask().isEmpty()) {
        window_->clearMask();
    }
}

bool OverlayShape::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_) {
        if (event->type() == QEvent::Show) {
            // A compositing manager may start or stop while the application runs: asked again at every show.
            cut_ = !Platform::x11CompositingManagerRuns();
            refresh();
        } else if (event->type() == QEvent::Resize && window_->isVisible()) {
            refresh();
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace App
