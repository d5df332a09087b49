#pragma once

// Small painted pieces the editor's views share: a symbol beside a text in one colour (the header's status
// labels, the panels' status lines), and the hairline separators between regions.
//
// GUI thread only.

#include "app/Common/PMPalette.h"

#include <QFont>
#include <QWidget>

#include <string>

class QVBoxLayout;

namespace App {

class SymbolTextLabel : public QWidget {
public:
    // `symbolSize` in points; `gap` between symbol and text. With `wraps` the text wraps within the width offered.
    SymbolTextLabel(std::string symbol, double symbolSize, const QString& text, const QFont& font, QColor color,
                    double gap, bool wraps = false, QWidget* parent = nullptr);

    // The symbol in its own colour (the text keeps the label's).
    void setSymbolColor(QColor color) { symbolColor_ = std::move(color); }
    // Another symbol and text in one colour, for a label that stays while what it says changes.
    void setContent(std::string symbol, const QString& text, QColor color);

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
    QColor symbolColor_;
    double gap_;
    bool wraps_;
};

// A text on at most `lines` lines (wrapping anywhere), its middle left out when it is longer: file names and paths.
// A path (`setPath`) keeps its file's name whole, the one part a person looks for, and shortens the folder before
// it instead: on two lines or more the folder takes the first line and the name the next.
class MiddleElidedLabel : public QWidget {
public:
    MiddleElidedLabel(const QString& text, const QFont& font, QColor color, int lines, QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    // A new text in place (its accessible name follows).
    void setText(const QString& text);
    // Whether the text is a file's path, shortened as one.
    void setPath(bool path);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // What shows within `width`.
    QString shownText(double width) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString shownPath(double width) const;

    QString text_;
    QFont font_;
    QColor color_;
    int lines_;
    bool path_ = false;
};

// A text on one line that ends with an ellipsis where the width cuts it, never mid-glyph at the edge: a title. Its
// accessible name is always the whole text.
class EndElidedLabel : public QWidget {
public:
    EndElidedLabel(const QString& text, const QFont& font, QColor color, QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    void setText(const QString& text);
    // What shows within `width`.
    QString shownText(double width) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QFont font_;
    QColor color_;
};

// The linear progress bar: the fraction, clamped to 0…1 (a value that is no number shows full), in `tint` over a
// track in `track`.
class ProgressLine : public QWidget {
public:
    ProgressLine(double progress, QColor tint, QColor track, QWidget* parent = nullptr);

    // The fraction the bar shows.
    static double shown(double progress);
    double progress() const { return progress_; }
    // A new fraction in place, repainting only when what shows changes.
    void setProgress(double progress);
    QSize sizeHint() const override { return {120, 6}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double progress_;
    QColor tint_;
    QColor track_;
};

// A plain fill of one colour behind the widgets laid out on it. (Not the widget palette's window colour: that
// would pass on to every child.)
QWidget* colourFill(QColor colour, QWidget* parent = nullptr);

// A 1-point line in `hair` across the width (or, `vertical`, down the height) it is given.
QWidget* hairline(const PMPalette& palette, bool vertical, QWidget* parent = nullptr);

// The layout of `owner`: its widgets stacked top to bottom with no space between them, `padding` points inside its
// edges.
QVBoxLayout* stackedColumn(QWidget* owner, int padding = 0);

} // namespace App
