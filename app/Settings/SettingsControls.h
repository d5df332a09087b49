#pragma once

// The painted controls of the Settings window, beside its painted buttons: the switch, the segmented choice, the
// warning stripes, a tinted symbol and the helpers that make its texts. Each control is its own widget with an object
// name and an accessible name, so keyboard focus, screen readers and tests find it. None keeps state beyond what it is
// given; a press only calls back.
//
// Sizes are design points (one pixel at scale 1). Main thread.

#include "app/Common/PMPalette.h"
#include "app/Common/PaintedButton.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QLabel>
#include <QMargins>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace App::SettingsControls {

// A text in one font and colour; `wraps` lets it take the width offered and grow in height.
QLabel* text(const QString& content, const QFont& font, const QColor& color, bool wraps = false,
             QWidget* parent = nullptr);

// A symbol of the symbol table ("folder", "checkmark", ...) drawn in one colour, `designPoints` high.
class Symbol : public QWidget {
public:
    Symbol(const char* name, double designPoints, QColor color, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string name_;
    int size_;
    QColor color_;
};

// The window's switch: a 38 x 23 capsule, `accent` when on and `s3` when off, with a white knob.
class Toggle : public QAbstractButton {
public:
    Toggle(bool on, const PMPalette& palette, const QString& accessibleName, const char* objectName,
           QWidget* parent = nullptr);
    QSize sizeHint() const override { return {38, 23}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const PMPalette& palette_;
};

// Diagonal warning stripes, 5 wide every 10, rising to the right.
class HazardStripes : public QWidget {
public:
    HazardStripes(QColor base, QColor dark, QWidget* parent = nullptr);
    // Paints the stripes into `area` of `painter`.
    static void paint(QPainter& painter, const QRectF& area, const QColor& base, const QColor& dark);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor base_;
    QColor dark_;
};

// Options with titles; `onPick` gets the index of the pressed one. The selected index (none: nothing selected)
// is drawn on the `surface` tile.
QWidget* segmented(const std::vector<QString>& titles, std::optional<size_t> selected, const PMPalette& palette,
                   std::function<void(size_t)> onPick, const char* objectName);

// Shows `selected` on the segmented choice named `objectName` under `root`, if it is there.
void showSegment(QWidget& root, const char* objectName, std::optional<size_t> selected, const PMPalette& palette);
// Moves the switch named `objectName` under `root`, if it is there, without calling back.
void showToggle(QWidget& root, const char* objectName, bool on);

// The pop-up button: its title, a chevron, on a `ctrlBg` field.
PaintedButton* popupButton(const QString& title, const PMPalette& palette, const char* objectName);

} // namespace App::SettingsControls
