#pragma once

// The facecam bubble's panel while a take records with the camera on: frameless, above other windows, never
// taking the focus from the application being recorded (override-redirect, no focus accepted), movable by
// dragging it. Showing it borrows the shared camera session as a preview consumer and connects the bubble's
// picture to it; hiding it gives both back, so the camera stops when no one else uses it. Opening a camera can take
// a while (and the broker's calls wait for its queue), so every broker call runs, in order, on one thread of the
// controller's own: the panel shows at once and its picture follows. A camera that cannot be attached leaves one
// line in the log and its reason in the model (`cameraProblem`); the bubble shows without a picture and the next
// `show()` tries again.
//
// The panel is the bubble's diameter plus 24 points wide and plus 58 points high; a newly chosen size keeps the
// panel's right and bottom edges wherever the user has dragged it. Its X window exists from creation, so its id
// can be named to the capture engine as excluded before a take starts. One panel serves every take; hidden,
// never closed.
//
// Main thread only; nothing it does there waits for the camera, except the destructor, which gives the camera back.

#include "Platform/foundation/WorkerPool.h"
#include "Platform/x11/Display.h"
#include "app/Overlays/FacecamBubbleSize.h"

#include <QRect>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace CaptureEngine {
class CameraConsumerToken;
class CameraSessionBroker;
} // namespace CaptureEngine

namespace App {

class CameraPreviewFeed;
class FacecamBubbleModel;
class FacecamBubbleView;

class FacecamBubbleWindowController {
public:
    static constexpr int extraWidth = 24;
    static constexpr int extraHeight = 58;
    static constexpr int screenMargin = 24;

    // Touches neither the camera nor the screen.
    explicit FacecamBubbleWindowController(CaptureEngine::CameraSessionBroker& broker);
    ~FacecamBubbleWindowController();
    FacecamBubbleWindowController(const FacecamBubbleWindowController&) = delete;
    FacecamBubbleWindowController& operator=(const FacecamBubbleWindowController&) = delete;

    void show(const Platform::DisplayLayout& layout);
    void hide();

    FacecamBubbleModel& model() const { return *model_; }
    FacecamBubbleView& view() const { return *view_; }
    CameraPreviewFeed& feed() const { return *feed_; }
    uint32_t windowID() const;
    bool isVisible() const;
    // As the camera thread last reported: they follow `show()`/`hide()` once the broker's calls are done.
    bool holdsPreviewToken() const { return holdsToken_; }
    bool isConnected() const { return connected_; }
    // Whether a broker call is still running or queued.
    bool isBusy() const { return pending_ > 0; }

    // The panel's size for a bubble size, in points.
    static QSize panelSize(FacecamBubbleSize size);
    // The panel's top-left corner in root pixels: 24 points in from the right and above the bottom of the main
    // display's work area (the first display without a main one); none without displays.
    static std::optional<QPoint> placement(const Platform::DisplayLayout& layout, QSize panel);
    // `frame` (y downward) resized for `size`, its right and bottom edges kept.
    static QRect resized(const QRect& frame, FacecamBubbleSize size);

private:
    struct CameraLink;
    struct LinkState {
        bool holdsToken = false;
        bool connected = false;
        std::string problem; // why the camera could not be attached; empty when it was, or was not asked for
    };

    void resize(FacecamBubbleSize size);
    // Runs `change` on the camera thread, then takes the link's state on the main thread.
    void onCameraThread(std::function<LinkState(CameraLink&)> change);
    void took(const LinkState& state);

    std::unique_ptr<FacecamBubbleModel> model_;
    std::unique_ptr<CameraPreviewFeed> feed_;
    std::unique_ptr<FacecamBubbleView> view_;
    std::shared_ptr<CameraLink> link_; // touched only on cameraThread_
    bool holdsToken_ = false;
    bool connected_ = false;
    int pending_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true); // the model's callbacks hold it weakly
    // One thread: the broker's calls keep their order; last, so it ends first.
    Platform::WorkerPool cameraThread_{1, Platform::WorkerPool::Priority::normal};
};

} // namespace App
