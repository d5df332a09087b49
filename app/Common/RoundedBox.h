#pragma once

// A plain container drawn as a rounded rectangle: a fill and an outline inside its edge (the banners, the restart
// card, the permission rows' icon tiles). Its children are laid out by the layout set on it.
//
// GUI thread only.

#include <QColor>
#include <QWidget>

namespace App {

class RoundedBox : public QWidget {
public:
    RoundedBox(double radius, QColor fill, QColor line = Qt::transparent, double lineWidth = 0,
               QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double radius_;
    QColor fill_;
    QColor line_;
    double lineWidth_;
};

} // namespace App
