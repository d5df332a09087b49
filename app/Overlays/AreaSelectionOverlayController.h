#pragma once

// The area choice before an area take: one overlay window over every display, where the user draws one
// rectangle on one display, adjusts it and confirms it with Start Recording or Return, or gives up with Esc.
// Arrows nudge the committed selection by a point, with Shift by ten. Beginning to draw on one display clears
// every other, so at most one holds a selection.
//
// The windows are frameless, above everything, and named to the capture engine as excluded (`windowIDs()`), so no
// take shows them even if one were still on screen. They take the keyboard: the user is choosing, not recording.
//
// Where no compositing manager blends the overlay with the screen, its dimming would cover the desktop in black: the
// overlay then shows each display's still, grabbed on the pool before the windows map, beneath the dimming. The
// windows appear when the stills are in (at once where a compositing manager runs).
//
// At most one of `onStart` and `onCancel` runs, once, after every overlay window has closed. A controller is
// used once. Main thread only.

#include "CaptureEngine/Screen/AreaCapture.h"
#include "Platform/x11/Display.h"
#include "app/Overlays/AreaSelectionModel.h"
#include "app/Overlays/AreaSelectionOverlayView.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSize>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QImage;
class QKeyEvent;
class QWidget;

namespace App {

class AreaSelectionOverlayController : public QObject {
public:
    using StartHandler = std::function<void(CaptureEngine::CaptureArea, uint32_t displayID)>;

    AreaSelectionOverlayController(StartHandler onStart, std::function<void()> onCancel, QObject* parent = nullptr);
    ~AreaSelectionOverlayController() override;

    // Makes an overlay for every display of `layout` and shows them once the stills are in (see above); the last one
    // gets the keyboard.
    void present(const Platform::DisplayLayout& layout);
    // The X ids of the overlay windows while shown.
    std::vector<uint32_t> windowIDs() const;
    const std::vector<std::unique_ptr<AreaSelectionModel>>& models() const { return models_; }
    const std::vector<AreaSelectionOverlayView*>& windows() const { return windows_; }

    // True when the key was the overlay's (Return, Enter, Esc, the arrows), whether or not it acted.
    bool handleKey(int key, Qt::KeyboardModifiers modifiers);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct StillRequest {
        uint32_t displayID;
        QSize pixels;
    };

    // Grabs the stills on the pool, then hands them to the windows and shows them, unless the choice ended first.
    static QCoro::Task<void> reveal(QPointer<AreaSelectionOverlayController> self, std::vector<StillRequest> requests);
    void show(const std::vector<QImage>& stills);
    AreaSelectionModel* activeModel() const;
    void confirm(AreaSelectionModel& model);
    void finish();

    std::vector<AreaSelectionOverlayView*> windows_;
    std::vector<std::unique_ptr<AreaSelectionModel>> models_;
    bool finished_ = false;
    StartHandler onStart_;
    std::function<void()> onCancel_;
};

} // namespace App
