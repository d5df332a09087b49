#pragma once

// The popover's push buttons, painted in one of five looks: the accent button ("Open Settings" of a
// permission row), the secondary button (banner and restart card), the full-width record button with its mark,
// the plain footer button with its symbol (the pointing hand while the pointer is over it), and the plain text link.
// The text is also the accessible name.
//
// GUI thread only.

#include "app/Common/PMPalette.h"

#include <QAbstractButton>

#include <string>

namespace App {

class PopoverButton : public QAbstractButton {
    Q_OBJECT

public:
    enum class Look { accent, secondary, record, footer, link };
    // The record button's mark before its text.
    enum class Mark { none, circle, square };

    PopoverButton(Look look, const QString& text, const QFont& font, const PMPalette& palette,
                  QWidget* parent = nullptr);

    // The footer button's symbol, drawn `size` points high before the text.
    void setSymbol(std::string name, double size);
    void setMark(Mark mark);
    // Another text (also the accessible name) on the same button.
    void setTitle(const QString& title);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QMargins padding() const;
    // The width of what sits in the padding: mark or symbol, gap and text.
    double contentWidth() const;
    QColor textColor() const;
    void paintBackground(QPainter& painter) const;

    Look look_;
    const PMPalette& palette_;
    std::string symbol_;
    double symbolSize_ = 0;
    Mark mark_ = Mark::none;
};

} // namespace App
