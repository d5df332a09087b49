#pragma once

// One control of the heads-up panel, painted as the panel shows it: the bin that discards the take, the two bars
// that pause it and the triangle that resumes it (each a symbol centred in 33 points square, no bezel), or the
// accent capsule with a square and "Stop". Pause and resume are one button that changes its kind, so it stays
// where it stands and keeps a press in progress.
//
// It never takes the keyboard focus: the panel leaves the focus with the application being recorded. Its
// accessible name is what it shows or, for a symbol, its tooltip, so a screen reader names it and presses it.
//
// Main thread only.

#include <QAbstractButton>

namespace App {

class HUDButton : public QAbstractButton {
public:
    enum class Kind { discard, pause, resume, stop };

    explicit HUDButton(Kind kind, QWidget* parent = nullptr);

    Kind kind() const { return kind_; }
    // Another kind on the same button: its symbol, tooltip and accessible name follow.
    void setKind(Kind kind);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintSymbol(QPainter& painter) const;
    void paintStop(QPainter& painter) const;

    Kind kind_;
};

} // namespace App
