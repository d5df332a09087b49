#pragma once

// A horizontal slider drawn by the style (or a style sheet), with the painted controls' dotted focus ring around its
// knob while the keyboard is on it: the editor's own controls show the focus so, and the style's slider would not.
// A screen reader reads its value as the number its row shows (its owner gives the scale), or, where the row shows
// none, as where the knob stands along the track in percent.
//
// GUI thread only.

#include "app/Common/AccessibleSlider.h"
#include "app/Common/PMPalette.h"

#include <QSlider>

namespace App {

class RingedSlider : public QSlider, public AccessibleSlider {
public:
    // `palette` outlives the slider.
    RingedSlider(const PMPalette& palette, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const PMPalette& palette_;
};

} // namespace App
