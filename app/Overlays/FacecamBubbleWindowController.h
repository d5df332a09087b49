#pragma once

// The facecam bubble's panel while a take records with the camera on: frameless, above other windows, never
// taking the focus from the application being recorded (override-redirect, no focus accepted), movable by
// dragging it. Showing it borrows the shared camera session as a preview consumer and connects the bubble's
// picture to it; hiding it gives both back, so the camera stops when no one else uses it. A camera that cannot be
// attached is not reported: the bubble shows without a picture and the next `show()` tries again.
//
// The panel is the bubble's diameter plus 24 points wide and plus 58 points high; a newly chosen size keeps the
// panel's right and bottom edges wherever the user has dragged it. Its X window exists from creation, so its id
// can be named to the capture engine as excluded before a take starts. One panel serves every take; hidden,
// never closed.
//
// Main thread only. The broker's calls run on its own queue and `show()`/`hide()` wait for them.

#include "Platform/Display.h"
#include "app/Overlays/FacecamBubbleSize.h"

#include <QRect>

#include <cstdint>
#include <memory>
#include <optional>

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
    bool holdsPreviewToken() const { return previewToken_ != nullptr; }
    bool isConnected() const { return connected_; }

    // The panel's size for a bubble size, in points.
    static QSize panelSize(FacecamBubbleSize size);
    // The panel's top-left corner in root pixels: 24 points in from the right and above the bottom of the main
    // display's work area (the first display without a main one); none without displays.
    static std::optional<QPoint> placement(const Platform::DisplayLayout& layout, QSize panel);
    // `frame` (y downward) resized for `size`, its right and bottom edges kept.
    static QRect resized(const QRect& frame, FacecamBubbleSize size);

private:
    void resize(FacecamBubbleSize size);

    std::unique_ptr<FacecamBubbleModel> model_;
    std::unique_ptr<CameraPreviewFeed> feed_;
    std::unique_ptr<FacecamBubbleView> view_;
    CaptureEngine::CameraSessionBroker& broker_;
    std::shared_ptr<CaptureEngine::CameraConsumerToken> previewToken_;
    bool connected_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true); // the model's callbacks hold it weakly
};

} // namespace App
