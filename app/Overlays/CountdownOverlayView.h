#pragma once

// The countdown's picture: the display dimmed, and the number left in a large dark disc. Each new number grows
// and fades in over 0.3 seconds. Draws only; it takes neither the mouse nor the keyboard.

#include <QVariantAnimation>
#include <QWidget>

namespace App {

class CountdownOverlayView : public QWidget {
public:
    static constexpr int discRadius = 120;

    explicit CountdownOverlayView(int remaining, QWidget* parent = nullptr);

    int remaining() const { return remaining_; }
    void setRemaining(int remaining);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int remaining_;
    QVariantAnimation entrance_;
};

} // namespace App
