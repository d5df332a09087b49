#include "app/Overlays/AreaSelectionOverlayController.h"

#include "Platform/foundation/Async.h"
#include "Platform/x11/X11Compositing.h"
#include "Platform/x11/X11Screenshot.h"
#include "app/Common/AppLog.h"
#include "app/Common/Detached.h"
#include "app/Overlays/AreaSelectionOverlayView.h"

#include <QImage>
#include <QKeyEvent>
#include <QWidget>

#include <exception>

namespace App {

AreaSelectionOverlayController::AreaSelectionOverlayController(StartHandler onStart, std::function<void()> onCancel,
                                                               QObject* parent)
    : QObject(parent), onStart_(std::move(onStart)), onCancel_(std::move(onCancel)) {}

AreaSelectionOverlayController::~AreaSelectionOverlayController() {
    // A callback may drop the controller from inside a window's own event; the windows go on a later turn.
    for (AreaSelectionOverlayView* window : windows_) {
        window->hide();
        window->deleteLater();
    }
}

void AreaSelectionOverlayController::present(const Platform::DisplayLayout& layout) {
    std::vector<StillRequest> requests;
    for (const Platform::Display& display : layout.displays) {
        auto model = std::make_unique<AreaSelectionModel>(display.frame, display.id);
        AreaSelectionModel* drawnOn = model.get();
        model->onSelectionBegan = [this, drawnOn] {
            for (const auto& other : models_)
                if (other.get() != drawnOn) other->reset();
        };
        auto* view = new AreaSelectionOverlayView(
            *model, [this, drawnOn] { confirm(*drawnOn); }, layout.backingScale);
        view->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        view->setWindowTitle(tr("Select an area"));
        // Qt's logical pixels are the root window's pixels here.
        const Platform::Point origin = layout.rootPoint(display.bounds.origin());
        view->setGeometry(int(origin.x), int(origin.y), view->width(), view->height());
        view->installEventFilter(this);
        requests.push_back({display.id, view->size()});
        windows_.push_back(view);
        models_.push_back(std::move(model));
    }
    runDetached(reveal(this, std::move(requests)));
}

QCoro::Task<void> AreaSelectionOverlayController::reveal(QPointer<AreaSelectionOverlayController> self,
                                                         std::vector<StillRequest> requests) {
    // Taken before any overlay window maps, so they show the desktop and not the overlay's own black.
    auto job = [requests] {
        std::vector<QImage> stills(requests.size());
        if (Platform::x11CompositingManagerRuns()) return stills;
        for (size_t index = 0; index < requests.size(); ++index) {
            const StillRequest& request = requests[index];
            try {
                stills[index] = Platform::X11Screenshot::captureDisplay(request.displayID, request.pixels.width(),
                                                                        request.pixels.height());
            } catch (const std::exception& error) {
                qCWarning(appOverlaysLog, "the area overlay of display %u dims a black screen: %s", request.displayID,
                          error.what());
            }
        }
        return stills;
    };
    auto grabbing = Platform::runInPool(std::move(job));
    std::vector<QImage> stills = co_await std::move(grabbing);
    if (self) self->show(stills);
}

void AreaSelectionOverlayController::show(const std::vector<QImage>& stills) {
    // The choice may have ended (Esc reaches the controller through `handleKey` too) before the stills came.
    if (finished_) return;
    for (size_t index = 0; index < windows_.size(); ++index) {
        AreaSelectionOverlayView* view = windows_[index];
        if (index < stills.size()) view->setBackdrop(stills[index]);
        view->show();
        view->raise();
        view->activateWindow();
    }
}

std::vector<uint32_t> AreaSelectionOverlayController::windowIDs() const {
    std::vector<uint32_t> ids;
    for (AreaSelectionOverlayView* window : windows_) ids.push_back(static_cast<uint32_t>(window->winId()));
    return ids;
}

AreaSelectionModel* AreaSelectionOverlayController::activeModel() const {
    for (const auto& model : models_)
        if (model->isCommitted()) return model.get();
    return nullptr;
}

bool AreaSelectionOverlayController::handleKey(int key, Qt::KeyboardModifiers modifiers) {
    const double step = modifiers.testFlag(Qt::ShiftModifier) ? 10 : 1;
    AreaSelectionModel* active = activeModel();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (active) confirm(*active);
        return true;
    case Qt::Key_Escape:
        finish();
        if (onCancel_) onCancel_();
        return true;
    case Qt::Key_Left:
        if (active) active->nudge(-step, 0);
        return true;
    case Qt::Key_Right:
        if (active) active->nudge(step, 0);
        return true;
    case Qt::Key_Down:
        if (active) active->nudge(0, step);
        return true;
    case Qt::Key_Up:
        if (active) active->nudge(0, -step);
        return true;
    default:
        return false;
    }
}

bool AreaSelectionOverlayController::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || finished_) return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool consumed = handleKey(key->key(), key->modifiers());
    if (consumed) key->accept();
    return consumed;
}

// An area under the minimum (a screen narrower than it) is never handed to the capture engine.
void AreaSelectionOverlayController::confirm(AreaSelectionModel& model) {
    if (finished_ || !model.canConfirm()) return;
    const auto area = CaptureEngine::CaptureArea::fromOverlayRect(*model.rect(), model.screenFrame());
    const uint32_t displayID = model.displayID();
    finish();
    if (onStart_) onStart_(area, displayID);
}

void AreaSelectionOverlayController::finish() {
    if (finished_) return;
    finished_ = true;
    for (AreaSelectionOverlayView* window : windows_) {
        window->removeEventFilter(this);
        window->hide();
        window->deleteLater();
    }
    windows_.clear();
}

} // namespace App
