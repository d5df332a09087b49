#pragma once

// The count before a take: a full-screen overlay on the display about to be recorded shows 3, 2, 1, and the take
// begins one second after the 1. Esc during the count abandons the start.
//
// The overlay never takes the keyboard focus from the application about to be recorded (it is override-redirect
// and does not accept focus); Esc reaches it through a grab of that one key on the session for the three seconds.
// Its window id is named to the capture engine as excluded, so no take shows it.
//
// At most one of `onComplete` and `onCancel` runs, once, after the overlay has closed. Used once; main thread only.

#include "Platform/x11/Display.h"

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace Platform {
class X11GlobalShortcut;
}

namespace App {

class CountdownOverlayView;

class CountdownOverlayController : public QObject {
public:
    static constexpr int defaultSeconds = 3;

    CountdownOverlayController(uint32_t displayID, std::function<void()> onComplete, std::function<void()> onCancel,
                               int seconds = defaultSeconds, QObject* parent = nullptr);
    ~CountdownOverlayController() override;

    // Covers the display with `displayID`, else the main display, else the first; with no display at all the count
    // is skipped and `onComplete` runs at once.
    void present(const Platform::DisplayLayout& layout);
    // What Esc does.
    void cancel();

    int remaining() const { return remaining_; }
    // The overlay while shown.
    CountdownOverlayView* window() const { return window_; }
    std::optional<uint32_t> windowID() const;

private:
    void tick();
    void finish();

    CountdownOverlayView* window_ = nullptr;
    std::unique_ptr<Platform::X11GlobalShortcut> escape_;
    QTimer ticker_;
    bool finished_ = false;
    int remaining_;
    uint32_t displayID_;
    std::function<void()> onComplete_;
    std::function<void()> onCancel_;
};

} // namespace App
