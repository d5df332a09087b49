#pragma once

// The heads-up panel's colours and fonts, shared by the panel and its buttons. The panel is always dark: it floats
// over whatever the user records, light or dark, so it has no scheme of its own.
//
// Main thread only.

#include <QColor>
#include <QFont>
#include <QString>

namespace App::HUDDrawing {

extern const QColor accent;     // the dot, the meter, the stop capsule, the chip's tint, the pill's outline
extern const QColor accentText; // "Paused" and the chip's text
extern const QColor ink;        // the elapsed time, the microphone, the control symbols
extern const QColor onAccent;   // the stop button's square and label
extern const QColor hair;       // the divider

QColor withOpacity(QColor color, double opacity);
// The system face (or its monospaced design) at `size` design points.
QFont hudFont(double size, QFont::Weight weight, bool monospaced = false);
double textWidth(const QString& text, const QFont& font);

} // namespace App::HUDDrawing
