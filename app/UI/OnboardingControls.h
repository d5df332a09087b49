#pragma once

// The painted pieces the first-run window is built from: wrapping text with its own line spacing, a button drawn
// from a look, a tinted symbol, the application's icon and a small spinner. Each control is its own widget with
// an object name and an accessible name (its text), so focus, screen readers and tests find it; a press only
// calls back.
//
// Sizes are design points. GUI thread.

#include "app/UI/PMPalette.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QMargins>
#include <QTextLayout>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

namespace App::OnboardingControls {

// Text that wraps to the width it is given and grows in height, never cut off; `lineSpacing` adds points between
// lines. Bold runs set spans of the text in the bold weight of the same font.
class Text : public QWidget {
public:
    struct Run {
        int start = 0;
        int length = 0;
    };
    Text(const QString& text, const QFont& font, QColor color, Qt::Alignment alignment = Qt::AlignLeft,
         double lineSpacing = 0, QWidget* parent = nullptr);
    void setBoldRuns(std::vector<Run> runs);
    // The widest this text grows to; 0: its one-line width.
    void setMaximumTextWidth(int width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Lays the text out in `width`; returns its height.
    double layOut(QTextLayout& layout, double width) const;
    int naturalWidth() const;

    QString text_;
    QFont font_;
    QColor color_;
    Qt::Alignment alignment_;
    double lineSpacing_;
    std::vector<Run> boldRuns_;
    int maximumWidth_ = 0;
};

// A design symbol in one colour, `designPoints` square.
class Symbol : public QWidget {
public:
    Symbol(std::string name, double designPoints, QColor color, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string name_;
    QColor color_;
};

// The application's own icon, `side` points square: the window icon when the application has one, else a drawn
// mark of our own (a record dot on an accent tile).
class AppIcon : public QWidget {
public:
    AppIcon(int side, const PMPalette& palette, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const PMPalette& palette_;
};

// A small indeterminate spinner: a ring with a turning arc. Its angle turns only while it is shown.
class Spinner : public QWidget {
public:
    Spinner(QColor color, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QColor color_;
    int angle_ = 0;
    int timer_ = 0;
};

// How a button looks. With `fullWidth` the button takes the width it is given and centres its content.
struct ButtonLook {
    enum class Mark { none, circle, googleMark, spinner };
    ButtonLook(QFont font, QColor textColor, QMargins padding, double radius = 0, std::optional<QColor> fill = {},
               std::optional<QColor> stroke = {}, double strokeWidth = 1)
        : font(std::move(font)), textColor(textColor), padding(padding), radius(radius), fill(fill), stroke(stroke),
          strokeWidth(strokeWidth) {}
    QFont font;
    QColor textColor;
    QMargins padding;
    double radius = 0;
    std::optional<QColor> fill;
    std::optional<QColor> stroke;
    double strokeWidth = 1;
    Mark mark = Mark::none;
    double markSize = 0;
    double markSpacing = 0;
    QColor markColor;
    bool fullWidth = false;
    // The pointing hand while the pointer is over it.
    bool pointer = true;
};

class Button : public QAbstractButton {
public:
    Button(const QString& title, ButtonLook look, const char* objectName, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double contentWidth() const;

    ButtonLook look_;
    Spinner* spinner_ = nullptr;
};

// A rounded rectangle of `radius` filled and outlined (the stroke centred on the edge), behind its children.
class Panel : public QWidget {
public:
    Panel(double radius, std::optional<QColor> fill, std::optional<QColor> stroke = std::nullopt,
          double strokeWidth = 1, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double radius_;
    std::optional<QColor> fill_;
    std::optional<QColor> stroke_;
    double strokeWidth_;
};

} // namespace App::OnboardingControls
