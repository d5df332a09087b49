#include "app/Overlays/FacecamBubbleWindowController.h"

#include "CaptureEngine/Camera/CameraSessionBroker.h"
#include "app/Common/AppLog.h"
#include "app/Common/Detached.h"
#include "app/Overlays/FacecamBubbleModel.h"
#include "app/Overlays/FacecamBubbleView.h"
#include "app/System/CameraPreviewFeed.h"

#include <cmath>
#include <exception>

namespace App {

// What the bubble holds of the broker. Only the camera thread touches it.
struct FacecamBubbleWindowController::CameraLink {
    CaptureEngine::CameraSessionBroker& broker;
    std::shared_ptr<CaptureEngine::CameraPreviewSink> sink;
    std::shared_ptr<CaptureEngine::CameraConsumerToken> token;
    bool connected = false;

    LinkState state(std::string problem = {}) const { return {token != nullptr, connected, std::move(problem)}; }

    LinkState attach() {
        if (!connected) {
            broker.connectPreview(sink);
            connected = true;
        }
        if (token) return state();
        try {
            token = broker.attachPreview();
        } catch (const std::exception& error) {
            return state(error.what());
        }
        return state();
    }

    LinkState detach() {
        if (connected) {
            broker.disconnectPreview(sink);
            connected = false;
        }
        if (token) {
            broker.release(token);
            token.reset();
        }
        return state();
    }
};

namespace {

QCoro::Task<void> runOnCameraThread(Platform::WorkerPool* thread, std::function<void()> job,
                                    std::function<void()> then) {
    auto running = thread->run(std::move(job));
    co_await std::move(running);
    then();
}

} // namespace

FacecamBubbleWindowController::FacecamBubbleWindowController(CaptureEngine::CameraSessionBroker& broker)
    : model_(std::make_unique<FacecamBubbleModel>()), feed_(std::make_unique<CameraPreviewFeed>()),
      view_(std::make_unique<FacecamBubbleView>(*model_, *feed_)),
      link_(std::make_shared<CameraLink>(CameraLink{broker, feed_->sink(), nullptr, false})) {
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
    view_->hide();
    feed_->setRunning(false);
    // What is queued runs first; then the camera is given back here, so no sink outlives the feed.
    cameraThread_.waitForDone();
    link_->detach();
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

void FacecamBubbleWindowController::onCameraThread(std::function<LinkState(CameraLink&)> change) {
    ++pending_;
    auto state = std::make_shared<LinkState>();
    std::weak_ptr<bool> alive = alive_;
    auto job = [link = link_, change = std::move(change), state] { *state = change(*link); };
    auto then = [this, alive, state] {
        if (!alive.expired()) took(*state);
    };
    runDetached(runOnCameraThread(&cameraThread_, std::move(job), std::move(then)));
}

void FacecamBubbleWindowController::took(const LinkState& state) {
    --pending_;
    holdsToken_ = state.holdsToken;
    connected_ = state.connected;
    if (!state.problem.empty()) {
        // No camera now: the bubble shows without a picture; the next show tries again.
        qCWarning(appOverlaysLog, "the facecam bubble has no camera picture: %s", state.problem.c_str());
    }
    model_->setCameraProblem(state.problem);
}

void FacecamBubbleWindowController::show(const Platform::DisplayLayout& layout) {
    feed_->setRunning(true);
    onCameraThread([](CameraLink& link) { return link.attach(); });
    if (view_->isVisible()) return; // where the user dragged it
    if (auto at = placement(layout, view_->size())) view_->move(*at);
    view_->show();
    view_->raise();
}

void FacecamBubbleWindowController::hide() {
    feed_->setRunning(false);
    onCameraThread([](CameraLink& link) { return link.detach(); });
    view_->hide();
}

void FacecamBubbleWindowController::resize(FacecamBubbleSize size) {
    const QRect frame = resized(view_->geometry(), size);
    view_->setFixedSize(frame.size());
    view_->move(frame.topLeft());
    view_->repaint();
}

} // namespace App
