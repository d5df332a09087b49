#pragma once

// The recorder's on-screen surfaces as the application shows them: the area overlay and the countdown on the way
// to a take, and the heads-up panel and the facecam bubble during it. Every overlay window it shows is named to the
// capture engine through `capturerFactory()`, so a take repaints them from what lies beneath. The bubble's panel is
// made when the first take with the camera is set up, before that take's capture starts, so even its first take
// leaves it out; later takes reuse it.
//
// Main thread only.

#include "CaptureEngine/Coordinator/ScreenCapturing.h"
#include "Platform/x11/Display.h"
#include "app/Recorder/RecorderWindows.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

namespace CaptureEngine {
class CameraSessionBroker;
}

namespace App {

class AreaSelectionOverlayController;
class CountdownOverlayController;
class FacecamBubbleWindowController;
class HUDLife;
class HUDWindowController;

class LiveRecorderWindows : public RecorderWindows, public std::enable_shared_from_this<LiveRecorderWindows> {
public:
    using LayoutSource = std::function<Platform::DisplayLayout()>;

    // `displays` is asked at each overlay; by default the session's displays (none without an X server).
    explicit LiveRecorderWindows(LayoutSource displays = {});
    ~LiveRecorderWindows() override;

    QCoro::Task<std::optional<AreaChoice>> chooseArea() override;
    QCoro::Task<bool> countDown(uint32_t displayID, int seconds) override;
    void showHUD() override;
    void hideHUD() override;
    bool isHUDVisible() const override;
    void showFacecamBubble() override;
    void hideFacecamBubble() override;
    // Opens the project in the application's editor windows (one per project).
    void openEditor(const EditorOpenRequest& request, std::function<void()> closed) override;

    // Builds the heads-up panel over the take's panel state and actions; `life` outlives these surfaces' use of it.
    void attachHUD(HUDLife& life);
    HUDWindowController* hud() const { return hud_.get(); }
    FacecamBubbleWindowController* bubble() const { return bubble_.get(); }
    // The bubble's panel over `broker` (the process's shared one when not told), made once.
    FacecamBubbleWindowController& ensureBubble();
    void useCameraBroker(CaptureEngine::CameraSessionBroker& broker) { broker_ = &broker; }

    // The X ids of the overlay windows now on screen.
    std::vector<uint32_t> excludedWindowIDs() const;
    // The real screen capturer, told to leave out whatever overlay windows are on screen when a take starts.
    CaptureEngine::ScreenCapturerFactory capturerFactory();

    AreaSelectionOverlayController* areaOverlay() const { return areaOverlay_.get(); }
    CountdownOverlayController* countdown() const { return countdown_.get(); }

private:
    LayoutSource displays_;
    std::unique_ptr<AreaSelectionOverlayController> areaOverlay_;
    std::unique_ptr<CountdownOverlayController> countdown_;
    std::unique_ptr<HUDWindowController> hud_;
    std::unique_ptr<FacecamBubbleWindowController> bubble_;
    CaptureEngine::CameraSessionBroker* broker_ = nullptr;
};

} // namespace App
