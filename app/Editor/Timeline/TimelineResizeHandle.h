#pragma once

// The band between the transport bar and the timeline that sets the timeline's height: a hairline with a small
// grip across the full width, the up-and-down cursor while the pointer is over it. A drag moves the timeline's
// top edge with the pointer: during one drag the height is the height at its start less the pointer's vertical
// travel since then, kept within 150 … 520 points, so a pointer that went past a limit and comes back moves the
// edge again only once it is back where the edge stands.
//
// The handle keeps only the drag in progress; the height belongs to whoever hands it `currentHeight`.
//
// GUI thread only.

#include "app/Common/PMPalette.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace App {

class TimelineResizeHandle : public QWidget {
    Q_OBJECT

public:
    static constexpr int height = 9;
    static constexpr double shortestTimeline = 150;
    static constexpr double tallestTimeline = 520;
    static constexpr double gripWidth = 34;
    static constexpr double gripHeight = 3;

    // The height a drag gives: `startHeight` less the pointer's downward travel, within the limits.
    static double draggedHeight(double startHeight, double travel);

    // `currentHeight` is read when a drag starts; `resized` gets each new height while it runs.
    TimelineResizeHandle(const PMPalette& palette, std::function<double()> currentHeight,
                         std::function<void(double height)> resized, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Drag {
        double startHeight = 0;
        QPointF startPoint; // global: the band itself moves while it is dragged
        bool moved = false; // the pointer has travelled the gesture's minimum distance
    };

    const PMPalette& palette_;
    std::function<double()> currentHeight_;
    std::function<void(double)> resized_;
    std::optional<Drag> drag_;
};

} // namespace App
