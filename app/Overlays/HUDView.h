#pragma once

// The heads-up panel of a running take: a dark pill with the recording dot (a still square while paused), the
// elapsed time, the microphone's meter or a "No input detected" chip, and discard, pause or resume, and stop. A
// pure picture of its `HUDViewState`; the buttons are widgets of their own (`HUDButton`) that only call their
// callbacks. The meter's bars and the dot's pulse move on a timer only while recording.
//
// The pill is centred while recording. Pausing adds the "Paused" label on the pill's leading side, and the pill
// grows that way only: everything after the label, the buttons above all, stays where it stood, so a second click
// on Pause lands on Resume and never on Discard.
//
// Main thread only.

#include "HUDKit/HUDViewState.h"
#include "app/Common/OverlayShape.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace App {

class HUDButton;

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
    // The pill's rectangle inside the view: 48 high, resting on 24 points of room for its shadow.
    QRectF pillRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Layout;
    Layout layout() const;
    void placeButtons();
    void paintPill(QPainter& painter, const Layout& l) const;
    void paintDot(QPainter& painter, const Layout& l) const;
    void paintMicrophone(QPainter& painter, const Layout& l) const;

    Actions actions_;
    HUDKit::HUDViewState state_;
    QTimer frames_;
    QElapsedTimer clock_;
    OverlayShape* shape_ = nullptr;
    HUDButton* discard_ = nullptr;
    HUDButton* pauseResume_ = nullptr;
    HUDButton* stop_ = nullptr;
};

} // namespace App
