#include "app/Overlays/HUDWindowController.h"

namespace App {

HUDWindowController::HUDWindowController(HUDView::Actions actions)
    : view_(std::make_unique<HUDView>(std::move(actions))) {
    view_->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus);
    view_->setAttribute(Qt::WA_ShowWithoutActivating);
    view_->setFixedSize(panelWidth, panelHeight);
    view_->winId(); // the X window, for the capture engine's excluded list
}

HUDWindowController::~HUDWindowController() = default;

uint32_t HUDWindowController::windowID() const { return static_cast<uint32_t>(view_->winId()); }

bool HUDWindowController::isVisible() const { return view_->isVisible(); }

std::optional<QPoint> HUDWindowController::placement(const Platform::DisplayLayout& layout) {
    const Platform::Display* display = layout.mainDisplay();
    if (!display && !layout.displays.empty()) display = &layout.displays.front();
    if (!display) return std::nullopt;
    // Above the desktop's own panels and docks, not under them.
    const Platform::Rect b = layout.visibleBounds(*display);
    const double scale = layout.backingScale > 0 ? layout.backingScale : 1;
    const Platform::Point topLeft =
        layout.rootPoint({b.midX() - panelWidth / scale / 2, b.maxY() - 32 - panelHeight / scale});
    return QPoint(int(std::lround(topLeft.x)), int(std::lround(topLeft.y)));
}

void HUDWindowController::show(const Platform::DisplayLayout& layout) {
    if (view_->isVisible()) return;
    if (auto at = placement(layout)) view_->move(*at);
    view_->show();
    view_->raise();
}

void HUDWindowController::hide() { view_->hide(); }

} // namespace App
