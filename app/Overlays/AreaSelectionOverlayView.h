#pragma once

// What one screen's overlay shows while the user chooses an area: the screen dimmed outside the selection, the
// selection's border, its eight handles and the pixel size the take will have, hints, and once the selection is
// committed a bar with Start Recording and Reselect. Drags go to the screen's `AreaSelectionModel`; the keyboard
// belongs to the controller.
//
// Given a still of the screen (where no compositing manager blends the overlay with the live screen), it draws the
// still beneath the dimming, so the user sees what they choose from.
//
// The model speaks overlay points; the widget's logical pixels are points times `pointScale`, converted only in
// this class. Main thread only.

#include "app/Overlays/AreaSelectionModel.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>
#include <variant>

namespace App {

class AreaSelectionOverlayView : public QWidget {
public:
    // `model` outlives the view; `start` confirms the selection.
    AreaSelectionOverlayView(AreaSelectionModel& model, std::function<void()> start, double pointScale = 1,
                             QWidget* parent = nullptr);

    // The screen under the overlay as it was when the overlay opened, stretched over the whole view; a null image
    // leaves the view clear beneath the dimming.
    void setBackdrop(QImage still);

    // The control bar's top-left corner for a selection, taking the bar as 300 by 46 points.
    static Platform::Point controlBarOrigin(Platform::Rect selection, Platform::Size viewSize);
    // The badge's text: the take's output pixels under the 1080p rule, or the points cut toward zero when the
    // capture engine knows no such display.
    static QString dimensionText(Platform::Rect selection, Platform::Rect screenFrame, uint32_t displayID);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Drawing {};
    struct Moving {};
    struct Resizing {
        SelectionHandle handle;
    };
    struct Pressing {
        bool start; // else Reselect
    };
    using Drag = std::variant<Drawing, Moving, Resizing, Pressing>;

    Drag dragAt(Platform::Point p) const;
    Platform::Point toPoints(QPointF position) const;
    void updateCursor();

    AreaSelectionModel& model_;
    std::function<void()> start_;
    QImage backdrop_;
    double pointScale_;
    std::optional<Drag> drag_;
    Platform::Point pressPoint_;
    bool drawStarted_ = false;
};

} // namespace App
