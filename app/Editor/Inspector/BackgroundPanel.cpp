#include "app/Editor/Inspector/BackgroundPanel.h"

#include "app/Common/ChoiceButton.h"
#include "app/Common/ChoiceGroup.h"
#include "app/Common/PopoverStyle.h"
#include "app/Editor/Inspector/InspectorControls.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QVBoxLayout>

#include <algorithm>

namespace App {
namespace {

constexpr QSize swatchSize(68, 44);
constexpr int swatchColumns = 4;
constexpr int swatchSpacing = 6;

// One background to choose: its gradient in a rounded tile, outlined in the accent when it is the current one. A
// screen reader reads it as an option, checked when current.
class BackgroundSwatchButton : public ChoiceButton {
public:
    BackgroundSwatchButton(const EditorInspectorState::Background::Choice& choice, bool on, const PMPalette& palette,
                           QWidget* parent)
        : ChoiceButton(Kind::option, on, parent), swatch_(choice.swatch), palette_(palette) {
        setFixedSize(swatchSize);
        setObjectName(QString::fromStdString("background-" + choice.name));
        setAccessibleName(choice.name == "none" ? QStringLiteral("No background")
                                                : InspectorLayout::words(choice.name));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QRectF tile = QRectF(rect()).adjusted(3, 3, -3, -3);
        if (isOn())
            PopoverStyle::roundedRect(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 9, Qt::transparent,
                                      palette_.accent, 2);
        // Between the chosen outline and the tile, so neither hides it.
        if (hasFocus()) PopoverStyle::focusRing(painter, QRectF(rect()).adjusted(2, 2, -2, -2), 7, palette_.text);
        if (!swatch_) {
            PopoverStyle::roundedRect(painter, tile, 6, palette_.s2, palette_.border, 1);
            painter.setPen(QPen(palette_.faint, 1.5));
            painter.drawLine(tile.bottomLeft() + QPointF(8, -8), tile.topRight() + QPointF(-8, 8));
            return;
        }
        // The swatch's unit square has y growing upwards.
        auto at = [&](Editor::Point p) {
            return QPointF(tile.left() + p.x * tile.width(), tile.bottom() - p.y * tile.height());
        };
        QGradient* gradient = nullptr;
        QLinearGradient linear(at(swatch_->start), at(swatch_->end));
        QRadialGradient radial(at(swatch_->start), swatch_->radius * std::max(tile.width(), tile.height()));
        gradient = swatch_->isRadial ? static_cast<QGradient*>(&radial) : &linear;
        for (const auto& stop : swatch_->stops)
            gradient->setColorAt(std::clamp(stop[4], 0.0, 1.0), QColor::fromRgbF(stop[0], stop[1], stop[2], stop[3]));
        painter.setPen(Qt::NoPen);
        painter.setBrush(*gradient);
        painter.drawRoundedRect(tile, 6, 6);
    }

private:
    std::optional<Editor::CoordinatorValues::BackgroundSwatch> swatch_;
    const PMPalette& palette_;
};

bool sameBackgroundShape(const EditorInspectorState::Background& a, const EditorInspectorState::Background& b) {
    return a.choices == b.choices && (a.current == "custom") == (b.current == "custom");
}

} // namespace

BackgroundPanel::BackgroundPanel(const EditorInspectorState::Background& state, bool ready,
                                 const EditorInspectorActions& actions, const PMPalette& palette, QWidget* parent)
    : QWidget(parent), state_(state) {
    setEnabled(ready);
    QVBoxLayout* column = InspectorLayout::column(this);
    column->addWidget(InspectorLayout::title("Background", palette, this));
    // One Tab stop for the tiles: the arrows go through them, Space or Return picks one.
    auto* grid = new ChoiceGroup(swatchColumns, swatchSpacing, QStringLiteral("Backgrounds"), this);
    for (const auto& choice : state.choices) {
        const std::string& name = choice.name;
        auto* swatch = new BackgroundSwatchButton(choice, name == state.current, palette, grid);
        connect(swatch, &QAbstractButton::clicked, swatch, [name, apply = actions.applyBackground] {
            if (apply) apply(name);
        });
        grid->add(swatch);
    }
    shows_.push_back([grid](const EditorInspectorState::Background& s) {
        const auto chosen = std::find_if(s.choices.cbegin(), s.choices.cend(),
                                         [&](const auto& choice) { return choice.name == s.current; });
        grid->setChosen(chosen == s.choices.cend() ? -1 : int(chosen - s.choices.cbegin()));
    });
    column->addWidget(grid, 0, Qt::AlignLeft);
    if (state.current == "custom")
        column->addWidget(InspectorLayout::note("This project uses a custom background.", palette, this));
}

bool BackgroundPanel::setState(const EditorInspectorState::Background& state, bool ready) {
    if (!sameBackgroundShape(state, state_)) return false;
    state_ = state;
    setEnabled(ready);
    for (const auto& show : shows_) show(state_);
    return true;
}

} // namespace App
