#pragma once

// Small painted pieces the editor's views share: a symbol beside a text in one colour (the header's status
// labels, the panels' status lines), and the hairline separators between regions.
//
// GUI thread only.

#include "app/UI/PMPalette.h"

#include <QFont>
#include <QWidget>

#include <string>

namespace App {

class SymbolTextLabel : public QWidget {
public:
    // `symbolSize` in points; `gap` between symbol and text. With `wraps` the text wraps within the width offered.
    SymbolTextLabel(std::string symbol, double symbolSize, const QString& text, const QFont& font, QColor color,
                    double gap, bool wraps = false, QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return wraps_; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double textHeight(double width) const;

    std::string symbol_;
    double symbolSize_;
    QString text_;
    QFont font_;
    QColor color_;
    double gap_;
    bool wraps_;
};

// A 1-point line in `hair` across the width (or, `vertical`, down the height) it is given.
QWidget* hairline(const PMPalette& palette, bool vertical, QWidget* parent = nullptr);

} // namespace App
