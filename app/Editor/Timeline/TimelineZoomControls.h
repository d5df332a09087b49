#pragma once

// The timeline's zoom controls at its top right: zoom out, a slider across every magnification the timeline
// allows, and zoom in. The slider is logarithmic, so each step of it widens the timeline by the same factor
// whether the view shows the whole take or a few frames. Every control ends in one call that asks for a zoom;
// the model keeps it in range and zooms around the playhead (or the middle of the view).
//
// GUI thread only.

#include "app/Common/PMPalette.h"

#include <QWidget>

#include <functional>

class QSlider;

namespace App {

class EditorButton;

class TimelineZoomControls : public QWidget {
    Q_OBJECT

public:
    static constexpr double buttonStep = 1.5; // as the keyboard's Ctrl+= and Ctrl+−
    static constexpr int sliderSteps = 1000;

    TimelineZoomControls(std::function<void(double zoom)> setZoom, const PMPalette& palette, QWidget* parent = nullptr);

    // The zoom in force and the largest the timeline allows.
    void showZoom(double zoom, double largest, bool enabled);

    // The slider's position for a zoom, and the zoom at a position: zoom = largest ^ (position / steps).
    static int sliderPosition(double zoom, double largest);
    static double zoomAt(int position, double largest);

private:
    void ask(double zoom);

    std::function<void(double)> setZoom_;
    EditorButton* out_;
    QSlider* slider_;
    EditorButton* in_;
    double zoom_ = 1;
    double largest_ = 1;
};

} // namespace App
