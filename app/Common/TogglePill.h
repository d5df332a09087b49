#pragma once

// The popover's switch: a 38 × 23 capsule, accent when on, with a white knob at its trailing end when on and its
// leading end when off. A click asks for the other position through `clicked`; the pill itself moves only when
// its owner rebuilds it with the new position. The knob slides and the colour cross-fades over 0.15 s. Disabled, it
// is drawn dimmed and takes no click or key. A screen reader reads it as a check box, checked when on.
//
// GUI thread only.

#include "app/Common/AccessibleChoice.h"
#include "app/Common/PMPalette.h"

#include <QAbstractButton>
#include <QVariantAnimation>

namespace App {

class TogglePill : public QAbstractButton, public AccessibleChoice {
    Q_OBJECT

public:
    static constexpr int width = 38;
    static constexpr int height = 23;

    TogglePill(bool isOn, const PMPalette& palette, QWidget* parent = nullptr);

    bool isOn() const { return isOn_; }
    // Moves the knob to `on`, animated.
    void setOn(bool on);

    QSize sizeHint() const override { return {width, height}; }
    bool isAccessibleChosen() const override { return isOn_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void drawPill(QPainter& painter) const;

    bool isOn_;
    const PMPalette& palette_;
    double position_; // 0 off … 1 on
    QVariantAnimation slide_;
};

} // namespace App
