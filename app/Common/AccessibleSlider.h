#pragma once

// How one of our sliders reads to a screen reader: as the number its row shows ("89", "100%", "2.0×"). Qt reads a
// slider's value as the knob's position, which for ours is a fine grid the screen never shows (0 to 1000 for a
// smooth knob): the input volume would read 890 beside "89". A slider that is also an AccessibleSlider reads its
// value, its bounds and its step in the row's numbers, and its value as text as the row writes it; a reader that
// sets the value moves the knob as a key does, so the owner hears of it.
//
// The number read is the one the owner last showed for the knob's present place (its label's, from the same value);
// once a person has moved the knob and before the owner has shown the new value, it is the place of the knob on the
// scale. A slider whose row shows no number reads where its knob stands along the track, in percent.
//
// GUI thread only.

#include <QString>

#include <optional>

class QAbstractSlider;

namespace App {

// The numbers a slider's row shows: those at the two ends of the track, how many decimals and the unit after them.
struct SliderScale {
    double atMinimum = 0;
    double atMaximum = 100;
    int decimals = 0;
    QString unit = QStringLiteral("%");

    // `number` rounded to the decimals, halves away from zero.
    double rounded(double number) const;
    // The rounded number with its unit, as the row writes it ("2.0×").
    QString text(double number) const;
};

class AccessibleSlider {
public:
    // `slider` is the object itself, a QAbstractSlider subclass that is also this one.
    explicit AccessibleSlider(QAbstractSlider* slider, SliderScale scale = {});
    virtual ~AccessibleSlider() = default;
    AccessibleSlider(const AccessibleSlider&) = delete;
    AccessibleSlider& operator=(const AccessibleSlider&) = delete;

    const SliderScale& scale() const { return scale_; }
    void setScale(SliderScale scale);
    // Notes `number` as what the row shows for the knob's present place; tells screen readers when its text changed.
    void showNumber(double number);

    // The number a reader hears now, rounded as the row writes it.
    double readNumber() const;
    // The number on the scale at `position` of the slider's range, not rounded.
    double numberAt(int position) const;
    // The position of the slider's range nearest to `number` on the scale.
    int positionOf(double number) const;

private:
    struct Shown {
        int position;
        double number;
    };

    QAbstractSlider& slider_;
    SliderScale scale_;
    std::optional<Shown> shown_;
};

} // namespace App
