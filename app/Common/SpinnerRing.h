#pragma once

// The 13-point ring beside texts of work in progress: a full circle in `border` under a quarter arc in `accent`
// that turns once every 0.8 s from the moment the ring is shown, for as long as it stays shown. A new ring starts
// from no rotation.
//
// GUI thread only.

#include "app/Common/PMPalette.h"

#include <QVariantAnimation>
#include <QWidget>

namespace App {

class SpinnerRing : public QWidget {
    Q_OBJECT

public:
    static constexpr double defaultSide = 13;
    static constexpr int turnMs = 800;

    // `side` other than 13 only for the large spinner of a whole-area wait.
    explicit SpinnerRing(const PMPalette& palette, double side = defaultSide, QWidget* parent = nullptr);

    bool spinning() const { return spinning_; }
    // The arc's rotation now, in degrees.
    double angle() const { return angle_; }

    QSize sizeHint() const override { return {static_cast<int>(side_), static_cast<int>(side_)}; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    const PMPalette& palette_;
    double side_;
    QVariantAnimation turn_;
    bool spinning_ = false;
    double angle_ = 0;
};

} // namespace App
