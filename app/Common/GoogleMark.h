#pragma once

// The sign-in provider's four-colour mark, drawn from SVG path data held in the program (18 × 18 units, y down),
// so it is crisp at any size. The widget keeps a square: the largest that fits its rectangle, centred in it.
//
// GUI thread.

#include <QColor>
#include <QString>
#include <QWidget>

#include <vector>

class QPainter;

namespace App {

class GoogleMark : public QWidget {
public:
    struct Entry {
        QColor color;
        QString d;
    };
    // Blue, green, yellow, red, in drawing order (later entries on top). Built once.
    static const std::vector<Entry>& paths();
    // Draws the mark as the largest square that fits `frame`, centred.
    static void paint(QPainter& painter, const QRectF& frame);

    explicit GoogleMark(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {18, 18}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace App
