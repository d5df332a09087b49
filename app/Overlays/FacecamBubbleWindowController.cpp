#include "app/Overlays/FacecamBubbleWindowController.h"

#include "CaptureEngine/CameraSessionBroker.h"
#include "app/Overlays/FacecamBubbleModel.h"
#include "app/Overlays/FacecamBubbleView.h"
#include "app/System/CameraPreviewFeed.h"

#include <cmath>
#include <exception>

namespace App {

FacecamBubbleWindowController::FacecamBubbleWindowController(CaptureEngine::CameraSessionBroker& broker)
    : model_(std::make_unique<FacecamBubbleModel>()), feed_(std::make_unique<CameraPreviewFeed>()),
      view_(std::make_unique<FacecamBubbleView>(*model_, *feed_)), broker_(broker) {
    view_->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus);
    view_->setAttribute(Qt::WA_ShowWithoutActivating);
    view_->setWindowTitle(QStringLiteral("Pallimor facecam"));
    view_->setFixedSize(panelSize(model_->size()));
    view_->winId(); // the X window, for the capture engine's excluded list
    std::weak_ptr<bool> alive = alive_;
    model_->onHide = [this, alive] {
        if (!alive.expired()) hide();
    };
    model_->onResize = [this, alive](FacecamBubbleSize size) {
        if (!alive.expired()) resize(size);
    };
}

FacecamBubbleWindowController::~FacecamBubbleWindowController() {
    alive_.reset();
    hide();
}

uint32_t FacecamBubbleWindowController::windowID() const { return static_cast<uint32_t>(view_->winId()); }

bool FacecamBubbleWindowController::isVisible() const { return view_->isVisible(); }

QSize FacecamBubbleWindowController::panelSize(FacecamBubbleSize size) {
    return {diameter(size) + extraWidth, diameter(size) + extraHeight};
}

std::optional<QPoint> FacecamBubbleWindowController::placement(const Platform::DisplayLayout& layout, QSize panel) {
    const Platform::Display* display = layout.mainDisplay();
    if (!display && !layout.displays.empty()) display = &layout.displays.front();
    if (!display) return std::nullopt;
    const Platform::Rect visible = layout.visibleBounds(*display);
    const double scale = layout.backingScale > 0 ? layout.backingScale : 1;
    const Platform::Point topLeft = layout.rootPoint({visible.maxX() - panel.width() / scale - screenMargin,
                                                      visible.maxY() - screenMargin - panel.height() / scale});
    return QPoint(int(std::lround(topLeft.x)), int(std::lround(topLeft.y)));
}

QRect FacecamBubbleWindowController::resized(const QRect& frame, FacecamBubbleSize size) {
    const QSize panel = panelSize(size);
    const int right = frame.x() + frame.width();
    const int bottom = frame.y() + frame.height();
    return {right - panel.width(), bottom - panel.height(), panel.width(), panel.height()};
}

void FacecamBubbleWindowController::show(const Platform::DisplayLayout& layout) {
    if (!previewToken_) {
        try {
            previewToken_ = broker_.attachPreview();
        } catch (const std::exception&) {
            // No camera now: the bubble shows without a picture; the next show tries again.
        }
    }
    if (!connected_) {
        broker_.connectPreview(feed_->sink());
        feed_->setRunning(true);
        connected_ = true;
    }
    if (view_->isVisible()) return; // where the user dragged it
    if (auto at = placement(layout, view_->size())) view_->move(*at);
    view_->show();
    view_->raise();
}

void FacecamBubbleWindowController::hide() {
    if (connected_) {
        broker_.disconnectPreview(feed_->sink());
        feed_->setRunning(false);
        connected_ = false;
    }
    if (previewToken_) {
        broker_.release(previewToken_);
        previewToken_.reset();
    }
    view_->hide();
}

void FacecamBubbleWindowController::resize(FacecamBubbleSize size) {
    const QRect frame = resized(view_->geometry(), size);
    view_->setFixedSize(frame.size());
    view_->move(frame.topLeft());
    view_->repaint();
}

} // namespace App
