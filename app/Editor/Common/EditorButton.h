#pragma once

// The editor's buttons, which draw only their label: a symbol and/or a text in one colour, padded, on a rounded
// rectangle that is filled, outlined or clear. The look is a value the caller composes for the button's state
// (the views rebuild on every change), so one widget serves the header's icon and text buttons, the rail's
// squares, the panels' primary and secondary buttons and the plain text buttons. Every button shows the pointing
// hand; its accessible name is its text, or its hint for a symbol alone.
//
// The hint is the button's hover hint (`HoverHint`) and its accessible description.
//
// GUI thread only.

#include "app/Common/PMPalette.h"

#include <QAbstractButton>
#include <QFont>
#include <QMarginsF>

#include <functional>
#include <optional>
#include <string>

namespace App {

struct EditorButtonLook {
    QFont font;
    QColor content; // symbol and text
    QColor fill = Qt::transparent;
    QColor line = Qt::transparent; // a 1-point outline inside the edge
    double radius = 0;
    QMarginsF padding;
    std::string symbol;    // none when empty
    double symbolSize = 0; // points; the symbol's box
    double gap = 5;        // between symbol and text
    std::optional<QSizeF> fixedSize;
    bool fillsWidth = false; // the label takes the width offered, centred
    double opacity = 1;      // of the whole button

    // The editor's primary (accent-filled) and secondary (outlined) text buttons, radius 7.
    static EditorButtonLook primary(const PMPalette& palette, double size = 12, double verticalPadding = 8);
    static EditorButtonLook secondary(QColor content, QColor line, double size = 12, double verticalPadding = 8);
    // A symbol centred in a square of `side`.
    static EditorButtonLook icon(std::string symbol, double symbolSize, QColor color, double side);
};

class EditorButton : public QAbstractButton {
    Q_OBJECT

public:
    EditorButton(const QString& text, EditorButtonLook look, std::function<void()> action = {},
                 QWidget* parent = nullptr);

    const EditorButtonLook& look() const { return look_; }
    // For a button that stays while its state changes (a readout, an enabled state drawn in its own colour).
    void setLook(EditorButtonLook look);
    void setHint(const QString& hint);
    QString hint() const { return accessibleDescription(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double contentWidth() const;

    EditorButtonLook look_;
};

} // namespace App
