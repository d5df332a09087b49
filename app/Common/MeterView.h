#pragma once

// The microphone's bar meter: one bar per weight, 2 points wide and 2 apart, bottom-aligned in an 18-point
// frame. Bar i stands h × 15 + 3 points high at opacity h × 0.5 + 0.5, with h = min(level × weight × 1.4, 1), so
// silence draws every bar 3 points high at half opacity. A new level is reached linearly over 0.05 s.
//
// GUI thread only.

#include <QColor>
#include <QVariantAnimation>
#include <QWidget>

#include <vector>

namespace App {

class MeterView : public QWidget {
public:
    static constexpr int frameHeight = 18;

    MeterView(double level, QColor color, std::vector<double> weights, QWidget* parent = nullptr);

    void setLevel(double level);
    // The bar's height fraction h for `level` and `weight`; a level that is not a number counts as silence.
    static double barFraction(double level, double weight);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double level_;
    QColor color_;
    std::vector<double> weights_;
    QVariantAnimation change_;
};

} // namespace App
