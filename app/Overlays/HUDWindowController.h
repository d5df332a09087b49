#pragma once

// The floating panel that carries the heads-up view while a take records or is paused: frameless, above other
// windows, never taking the focus from the application being recorded (override-redirect, no focus accepted),
// its buttons still clickable. Its X window exists from creation, so its id can be named to the capture engine
// as excluded before the first take starts. One panel serves every take; it is hidden, never closed.
//
// Main thread only.

#include "Platform/x11/Display.h"
#include "app/Overlays/HUDView.h"

#include <cstdint>
#include <memory>

namespace App {

class HUDWindowController {
public:
    static constexpr int panelWidth = 640;
    static constexpr int panelHeight = 96;

    explicit HUDWindowController(HUDView::Actions actions);
    ~HUDWindowController();

    HUDView& view() { return *view_; }
    uint32_t windowID() const;
    bool isVisible() const;
    // Places the panel if hidden, then shows it; a visible panel stays where it is.
    void show(const Platform::DisplayLayout& layout);
    void hide();

    // The panel's top-left corner in root pixels: centred 32 points above the bottom of the main display's work
    // area (the first display without a main one); none without displays.
    static std::optional<QPoint> placement(const Platform::DisplayLayout& layout);

private:
    std::unique_ptr<HUDView> view_;
};

} // namespace App
