#pragma once

// Cuts a translucent overlay window to its opaque shape where the X screen has no compositing manager: there its
// transparent pixels would show black, a dark rectangle around a pill or a disc. Where a compositing manager runs,
// the window keeps its full rectangle and the manager blends it. The shape follows the window's size; an owner
// whose shape changes otherwise (a pill that grows with its text) calls `refresh()`.
//
// The shape also bounds where the window takes the pointer, which suits an overlay: a click beside the pill reaches
// the window beneath.
//
// Main thread only. Lives as the window's child.

#include <QObject>
#include <QRegion>

#include <functional>

class QWidget;

namespace App {

class OverlayShape : public QObject {
public:
    using Shape = std::function<QRegion()>;

    // `shape` gives the window's opaque part in its own coordinates; it is asked at every show, resize and refresh.
    OverlayShape(QWidget* window, Shape shape);

    void refresh();

    // Whether the window is cut now (no compositing manager at its last show).
    bool isCut() const { return cut_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    Shape shape_;
    bool cut_ = false;
};

} // namespace App
