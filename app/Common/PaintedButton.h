#pragma once

// The button the first-run and Settings windows draw from a look: its text in a font and colour, with padding, on
// a rounded (or capsule) shape that may be filled and outlined, an optional mark before the text (a dot, the Google
// mark or a spinner) and an optional symbol after it (a pop-up's chevron). It is its own widget with an object
// name and an accessible name (its text), so focus, screen readers and tests find it; a press only calls back.
//
// Sizes are design points (one pixel at scale 1). GUI thread.

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QMargins>

#include <optional>
#include <string>

namespace App {

// How a button looks. With `fullWidth` the button takes the width it is given and centres its content.
struct ButtonLook {
    enum class Mark { none, circle, googleMark, spinner };

    ButtonLook() = default;
    ButtonLook(QFont font, QColor textColor, QMargins padding, double radius = 0, std::optional<QColor> fill = {},
               std::optional<QColor> stroke = {}, double strokeWidth = 1)
        : font(std::move(font)), textColor(textColor), padding(padding), radius(radius), fill(fill), stroke(stroke),
          strokeWidth(strokeWidth) {}

    QFont font;
    QColor textColor;
    QMargins padding;
    double radius = 0;
    // Rounded ends of half the height, whatever `radius` says.
    bool capsule = false;
    std::optional<QColor> fill;
    // Centred on the shape's edge, which therefore sits half a stroke inside the button.
    std::optional<QColor> stroke;
    double strokeWidth = 1;
    Mark mark = Mark::none;
    double markSize = 0;
    double markSpacing = 0;
    QColor markColor;
    // A symbol of the symbol table after the text, `trailingSymbolPoints` high (drawn at 1.2 times that, as the symbol
    // font would), 6 points after it.
    std::string trailingSymbol;
    double trailingSymbolPoints = 0;
    QColor trailingSymbolColor;
    bool fullWidth = false;
    // The pointing hand while the pointer is over it.
    bool pointer = true;
};

class PaintedButton : public QAbstractButton {
public:
    PaintedButton(const QString& title, ButtonLook look, const char* objectName, QWidget* parent = nullptr);
    // Another title and look on the same button: its focus and a press under way stay.
    void setLook(const QString& title, ButtonLook look);
    const ButtonLook& look() const { return look_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The spinning mark: a ring with a turning arc, turning only while shown.
    class Spinner;

    void showLook(const QString& title);
    double contentWidth() const;
    int trailingSymbolSide() const;

    ButtonLook look_;
    Spinner* spinner_ = nullptr;
};

} // namespace App
