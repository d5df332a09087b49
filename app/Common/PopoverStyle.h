#pragma once

// Small drawing helpers the popover's widgets share: text labels in a palette colour, and the rounded shapes every
// control is drawn with. Sizes in points.

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

#include <functional>

class QLabel;
class QPainter;
class QPainterPath;
class QWidget;

namespace App::PopoverStyle {

// How strongly a disabled control is drawn: what cannot be used is dimmed to 40 %.
constexpr double disabledOpacity = 0.4;

// Paints a control with `draw` (antialiased), dimmed as one layer while it is disabled, so that its overlapping parts
// (a knob over its track) do not show through each other.
void paintControl(QWidget& control, const std::function<void(QPainter&)>& draw);

// Where the keyboard's focus is on a painted control: a dotted line in `ink` along `shape`.
void focusRing(QPainter& painter, const QPainterPath& shape, const QColor& ink);
// The same along a rounded rectangle.
void focusRing(QPainter& painter, const QRectF& area, double radius, const QColor& ink);

// A label in `color`, transparent, on one line unless `wraps`.
QLabel* label(const QString& text, const QFont& font, const QColor& color, QWidget* parent, bool wraps = false);

// A rounded rectangle filled with `fill`, then, when `lineWidth` is positive, its outline drawn inside its edge.
void roundedRect(QPainter& painter, const QRectF& rect, double radius, const QColor& fill,
                 const QColor& line = Qt::transparent, double lineWidth = 0);

} // namespace App::PopoverStyle
