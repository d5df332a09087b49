#pragma once

// The interface's symbol names, drawn with the desktop's Adwaita symbolic icons in a palette colour. One table maps
// each name the interface uses onto an icon; an unknown name or a missing icon draws nothing.
//
// GUI thread only (pictures are cached on first use).

#include <QColor>
#include <QImage>
#include <QWidget>

#include <string>

class QPainter;

namespace App {

namespace PMSymbol {

// The icon for `name` in `color`, `pixels` square; null when there is none.
QImage tinted(const std::string& name, const QColor& color, int pixels);
// Draws the symbol centred in `box` (points), as large as the box's smaller side.
void paint(QPainter& painter, const QRectF& box, const std::string& name, const QColor& color);

} // namespace PMSymbol

// A symbol as a fixed-size item of a layout; `size` in points.
class SymbolLabel : public QWidget {
public:
    SymbolLabel(std::string name, double size, QColor color, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string name_;
    QColor color_;
};

} // namespace App
