#pragma once

// The heads-up panel of a running take: a dark pill with the recording dot (a still square while paused), the
// elapsed time, the microphone's meter or a "No input detected" chip, and discard, pause or resume, and stop. A
// pure picture of its `HUDViewState`; the buttons only call their callbacks. The meter's bars move on a timer
// only while recording.
//
// Main thread only.

#include "HUDKit/HUDViewState.h"
#include "app/Common/OverlayShape.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace App {

class HUDView : public QWidget {
public:
    struct Actions {
        std::function<void()> pause, resume, stop, discard;
    };

    explicit HUDView(Actions actions, QWidget* parent = nullptr);

    void setState(const HUDKit::HUDViewState& state);
    const HUDKit::HUDViewState& state() const { return state_; }

    // Bar `index` (0 to 4) at `seconds` on a steady clock, in points: a small travelling ripple under the level.
    static double meterBarHeight(int index, double seconds, double micLevel);
    // The pill's rectangle inside the view: 48 high, centred, resting on 24 points of room for its shadow.
    QRectF pillRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    enum class Button { discard, pauseResume, stop };
    struct Layout;
    Layout layout() const;

    Actions actions_;
    HUDKit::HUDViewState state_;
    QTimer frames_;
    QElapsedTimer clock_;
    OverlayShape* shape_ = nullptr;
};

} // namespace App
