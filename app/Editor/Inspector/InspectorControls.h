#pragma once

// The small painted controls the inspector's tabs are made of: a choice among a few (one button per choice), a
// slider over a range, and the layout helpers that give every tab the same rhythm (a section title, a labelled
// row, a note). A control never changes itself: a click or a released slider asks its owner through a callback,
// and the owner sets the new value on it (or makes the tab again when its shape changed). Setting a value never
// calls the callback back.
//
// GUI thread only.

#include "app/Common/AccessibleChoice.h"
#include "app/Common/AccessibleSlider.h"
#include "app/Common/PMPalette.h"

#include <QAbstractButton>
#include <QAbstractSlider>

#include <functional>
#include <optional>
#include <string>

class QLabel;
class QLayout;
class QVBoxLayout;

namespace App {

class TogglePill;

// One choice of a row of choices (read by a screen reader as an option, checked when on), or, as `command`, a plain
// push button.
class InspectorChoice : public QAbstractButton, public AccessibleChoice {
    Q_OBJECT

public:
    InspectorChoice(const QString& title, bool on, const PMPalette& palette, QWidget* parent = nullptr,
                    bool command = false);
    QSize sizeHint() const override;
    bool isAccessibleChosen() const override { return on_; }
    void setOn(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool on_;
    bool command_;
    const PMPalette& palette_;
};

// A horizontal slider from `minimum` to `maximum`; `onChange` gets the value when the knob is let go or moved by
// the keyboard. Disabled, it is drawn dimmed and takes no drag or key. A screen reader reads its value as its row
// writes it (`numbers`), or, for a row that shows no number, as where the knob stands along the track in percent.
class InspectorSlider : public QAbstractSlider, public AccessibleSlider {
    Q_OBJECT

public:
    // How the slider's row writes its value: times `perUnit`, then `unit` ("100%" for a volume of 1).
    struct Numbers {
        double perUnit = 1;
        int decimals = 0;
        QString unit;
    };

    InspectorSlider(double value, double minimum, double maximum, const PMPalette& palette,
                    std::function<void(double)> onChange, std::optional<Numbers> numbers = std::nullopt,
                    QWidget* parent = nullptr);
    double valueInRange() const;
    // Moves the knob to `value`, and its reading to the number of `value`; a knob held by the pointer stays where the
    // hand holds it.
    void setValueInRange(double value);
    // `value` as the row writes it ("100%").
    QString numberText(double value) const;
    QSize sizeHint() const override { return {160, 20}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void follow(double x);
    void drawSlider(QPainter& painter) const;
    double numberOf(double value) const;

    double minimum_;
    double maximum_;
    const PMPalette& palette_;
    std::function<void(double)> onChange_;
};

namespace InspectorLayout {

constexpr int steps = 1000; // the slider's resolution

// How a row writes a factor: "2.0×".
InspectorSlider::Numbers factor();
// How a row writes a share of a whole: "46%" for 0.46.
InspectorSlider::Numbers percent();

// A column with the tab's margins and spacing, on `panel`.
QVBoxLayout* column(QWidget* panel);
QLabel* title(const QString& text, const PMPalette& palette, QWidget* parent);
QLabel* note(const QString& text, const PMPalette& palette, QWidget* parent);
// A label on the left, the control on the right.
QWidget* row(const QString& label, QWidget* control, const PMPalette& palette, QWidget* parent);
// A row whose label writes the slider's number after `name` ("Volume  100%"); a reader hears the slider by `name`
// and its value as that number.
QWidget* numberRow(const QString& name, InspectorSlider* slider, double value, const PMPalette& palette,
                   QWidget* parent);
// Moves the slider of a row made by `numberRow` to `value`, and the number its label writes with it.
void showNumberRow(QWidget* row, InspectorSlider& slider, double value);
// A row of choices, one button each (wrapping after `columns` when it is above 0); a click calls `choose` with the
// choice's index.
QWidget* choices(const std::vector<QString>& titles, int selected, const PMPalette& palette,
                 std::function<void(int)> choose, QWidget* parent, const QString& objectPrefix, int columns = 0);
// Turns on the choice at `selected` of a row made by `choices` and the others off; none for -1.
void choose(QWidget* choices, int selected);
// A push button.
QWidget* button(const QString& title, const QString& name, std::function<void()> action, const PMPalette& palette,
                QWidget* parent);
// A switch that asks for the other position than the one it shows.
TogglePill* toggle(bool on, const PMPalette& palette, std::function<void(bool)> set, QWidget* parent,
                   const QString& name);
// A name the editor keeps ("top-left", "studio-blue") in the words a person reads ("Top left", "Studio blue"): its
// hyphen-separated parts, empty ones dropped, joined by spaces, the first capitalized and the rest as they are.
QString words(const std::string& name);

} // namespace InspectorLayout

} // namespace App
