#include "app/Shell/LiveRecorderWindows.h"

#include "CaptureEngine/Camera/CameraSessionBroker.h"
#include "CaptureEngine/Coordinator/ScreenCapturer.h"
#include "PallimorCloud/Service/PallimorConfig.h"
#include "Platform/x11/X11Connection.h"
#include "Platform/x11/X11Displays.h"
#include "app/Common/AppLog.h"
#include "app/Editor/Window/EditorWindows.h"
#include "app/Overlays/AreaSelectionOverlayController.h"
#include "app/Overlays/CountdownOverlayController.h"
#include "app/Overlays/FacecamBubbleWindowController.h"
#include "app/Overlays/HUDWindowController.h"
#include "app/Recorder/HUDLife.h"
#include "app/Shell/OwnSurfaceRegistry.h"

#include <QCoroFuture>
#include <QFuture>
#include <QPromise>

namespace App {

namespace {

Platform::DisplayLayout sessionDisplays() {
    try {
        return Platform::X11Displays::current();
    } catch (const Platform::X11Error& error) {
        qCWarning(appShellLog, "overlays see no displays: %s", error.what());
        return {};
    }
}

// Settles a promise once; the overlays call back at most once, but a dropped overlay must not leave it open.
template <typename T>
void settle(const std::shared_ptr<QPromise<T>>& promise, T value) {
    if (promise->future().isFinished()) return;
    promise->addResult(std::move(value));
    promise->finish();
}

} // namespace

LiveRecorderWindows::LiveRecorderWindows(LayoutSource displays)
    : displays_(displays ? std::move(displays) : LayoutSource(sessionDisplays)) {}

LiveRecorderWindows::~LiveRecorderWindows() = default;

QCoro::Task<std::optional<AreaChoice>> LiveRecorderWindows::chooseArea() {
    // A second choice while one is open answers nothing; the open one goes on.
    if (areaOverlay_) co_return std::nullopt;
    auto promise = std::make_shared<QPromise<std::optional<AreaChoice>>>();
    promise->start();
    QFuture<std::optional<AreaChoice>> chosen = promise->future();
    // The overlay calls back from inside its own event handling, so it is deleted on a later turn.
    areaOverlay_ = std::make_unique<AreaSelectionOverlayController>(
        [this, promise](CaptureEngine::CaptureArea area, uint32_t displayID) {
            settle(promise, std::optional<AreaChoice>(AreaChoice{area, displayID}));
            areaOverlay_.release()->deleteLater();
        },
        [this, promise] {
            settle(promise, std::optional<AreaChoice>());
            areaOverlay_.release()->deleteLater();
        });
    areaOverlay_->present(displays_());
    co_return co_await chosen;
}

QCoro::Task<bool> LiveRecorderWindows::countDown(uint32_t displayID, int seconds) {
    if (countdown_) co_return false;
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    QFuture<bool> counted = promise->future();
    countdown_ = std::make_unique<CountdownOverlayController>(
        displayID,
        [this, promise] {
            settle(promise, true);
            countdown_.release()->deleteLater();
        },
        [this, promise] {
            settle(promise, false);
            countdown_.release()->deleteLater();
        },
        seconds);
    countdown_->present(displays_());
    co_return co_await counted;
}

void LiveRecorderWindows::attachHUD(HUDLife& life) {
    QPointer<HUDLife> weak(&life);
    auto call = [weak](void (HUDLife::*action)()) {
        return [weak, action] {
            if (weak) (weak->*action)();
        };
    };
    hud_ = std::make_unique<HUDWindowController>(
        HUDView::Actions{call(&HUDLife::pause), call(&HUDLife::resume), call(&HUDLife::stop), call(&HUDLife::discard)});
    HUDView* view = &hud_->view();
    QObject::connect(&life, &HUDLife::stateChanged, view, [view, weak] { view->setState(weak->hudState()); });
    view->setState(life.hudState());
}

void LiveRecorderWindows::showHUD() {
    if (hud_) hud_->show(displays_());
}

void LiveRecorderWindows::hideHUD() {
    if (hud_) hud_->hide();
}

bool LiveRecorderWindows::isHUDVisible() const { return hud_ && hud_->isVisible(); }

FacecamBubbleWindowController& LiveRecorderWindows::ensureBubble() {
    if (!bubble_)
        bubble_ = std::make_unique<FacecamBubbleWindowController>(
            broker_ ? *broker_ : CaptureEngine::CameraSessionBroker::shared());
    return *bubble_;
}

void LiveRecorderWindows::showFacecamBubble() { ensureBubble().show(displays_()); }

void LiveRecorderWindows::hideFacecamBubble() {
    if (bubble_) bubble_->hide();
}

std::vector<uint32_t> LiveRecorderWindows::excludedWindowIDs() const {
    std::vector<uint32_t> ids;
    if (hud_) ids.push_back(hud_->windowID());
    if (bubble_) ids.push_back(bubble_->windowID());
    if (areaOverlay_)
        for (uint32_t id : areaOverlay_->windowIDs()) ids.push_back(id);
    if (countdown_)
        if (auto id = countdown_->windowID()) ids.push_back(*id);
    return ids;
}

CaptureEngine::ScreenCapturerFactory LiveRecorderWindows::capturerFactory() {
    std::weak_ptr<LiveRecorderWindows> self = weak_from_this();
    return [self](CaptureEngine::CaptureOptions options, CaptureEngine::CaptureFailureHandler onFailure) {
        std::vector<uint32_t> excluded;
        if (auto surfaces = self.lock()) {
            // The bubble shows only once the take records, after its capture has started: its window must exist
            // now to be left out of it.
            if (options.facecam) surfaces->ensureBubble();
            excluded = surfaces->excludedWindowIDs();
        }
        // A press on any of them, or on any other window of the program or its tray icon, is a press on the
        // program: no click.
        options.ownWindows = excluded;
        options.ownAreas = OwnSurfaceRegistry::areas();
        options.ownNow = {OwnSurfaceRegistry::windowsNow(), OwnSurfaceRegistry::pressesNow(),
                          OwnSurfaceRegistry::trayActivationsNow()};
        return CaptureEngine::ScreenCapturer::make(std::move(options), std::move(onFailure), std::move(excluded));
    };
}

void LiveRecorderWindows::openEditor(const EditorOpenRequest& request, std::function<void()> closed) {
    EditorFixture fixture = EditorFixture::forProject(request.recording, request.projectId);
    fixture.initialCursorVisible = request.initialCursorVisible;
    fixture.initialHighlightClicks = request.initialHighlightClicks;
    EditorWindows::Options options;
    options.projectsDirectory = PallimorCloud::PallimorConfig::projectsDirectory();
    EditorWindows::shared().open(std::move(fixture), QString::fromStdString(request.windowTitle), std::move(options),
                                 std::move(closed));
}

} // namespace App
