#pragma once

// The painted pieces the first-run window is built from, beside its painted buttons: wrapping text with its own line
// spacing, a tinted symbol, the application's icon and a panel. Each control is its own widget with
// an object name and an accessible name (its text), so focus, screen readers and tests find it; a press only
// calls back.
//
// Sizes are design points. GUI thread.

#include "app/Common/PMPalette.h"
#include "app/Common/PaintedButton.h"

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
    // Another text (also the accessible name) in the same place.
    void setText(const QString& text);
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

// A symbol, by its name in the symbol table, in one colour, `designPoints` square.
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
