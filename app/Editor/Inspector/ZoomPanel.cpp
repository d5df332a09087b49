#include "app/Editor/Inspector/ZoomPanel.h"

#include "app/Common/TogglePill.h"
#include "app/Editor/Inspector/InspectorControls.h"

#include <QLabel>
#include <QVBoxLayout>

namespace App {
namespace {

bool sameZoomShape(const EditorInspectorState::Zoom& a, const EditorInspectorState::Zoom& b) {
    return a.autoZoomProblem.has_value() == b.autoZoomProblem.has_value() &&
           a.selected.has_value() == b.selected.has_value();
}

QString zoomCountLine(int count) {
    return count == 1 ? QString("1 zoom on the timeline") : QString("%1 zooms on the timeline").arg(count);
}

const char* selectedZoomTitle(const Editor::EditorZoomInspector& zoom) {
    return zoom.isAuto ? "Automatic zoom" : "Zoom";
}

} // namespace

ZoomPanel::ZoomPanel(const EditorInspectorState::Zoom& state, bool ready, const EditorInspectorActions& actions,
                     const PMPalette& palette, QWidget* parent)
    : QWidget(parent), state_(state) {
    setEnabled(ready);
    QVBoxLayout* column = InspectorLayout::column(this);
    column->addWidget(InspectorLayout::title("Zoom", palette, this));
    TogglePill* autoZooms =
        InspectorLayout::toggle(state.autoZoomsOn, palette, actions.setAutoZoomsOn, this, "autoZooms");
    column->addWidget(InspectorLayout::row("Automatic zooms", autoZooms, palette, this));
    shows_.push_back([autoZooms](const EditorInspectorState::Zoom& s) { autoZooms->setOn(s.autoZoomsOn); });
    if (state.autoZoomProblem) {
        QLabel* problem = InspectorLayout::note(QString::fromStdString(*state.autoZoomProblem), palette, this);
        problem->setObjectName("autoZoomProblem");
        column->addWidget(problem);
        shows_.push_back([problem](const EditorInspectorState::Zoom& s) {
            problem->setText(QString::fromStdString(*s.autoZoomProblem));
        });
    }
    QLabel* count = InspectorLayout::note(zoomCountLine(state.zoomCount), palette, this);
    count->setObjectName("zoomCount");
    column->addWidget(count);
    shows_.push_back([count](const EditorInspectorState::Zoom& s) { count->setText(zoomCountLine(s.zoomCount)); });
    if (!state.selected) {
        column->addWidget(InspectorLayout::note("Select a zoom on the timeline to change it.", palette, this));
        return;
    }
    const Editor::EditorZoomInspector& zoom = *state.selected;
    QLabel* title = InspectorLayout::title(selectedZoomTitle(zoom), palette, this);
    column->addWidget(title);
    auto* amount = new InspectorSlider(zoom.amount, 1, 5, palette, actions.setZoomAmount, InspectorLayout::factor());
    amount->setObjectName("zoomAmount");
    QWidget* amountRow = InspectorLayout::numberRow("Amount", amount, zoom.amount, palette, this);
    column->addWidget(amountRow);
    auto* softness =
        new InspectorSlider(zoom.softness, 0, 1, palette, actions.setZoomSoftness, InspectorLayout::percent());
    softness->setObjectName("zoomSoftness");
    QWidget* softnessRow = InspectorLayout::numberRow("Softness", softness, zoom.softness, palette, this);
    column->addWidget(softnessRow);
    TogglePill* follows =
        InspectorLayout::toggle(zoom.followsCursor, palette, actions.setZoomFollowsCursor, this, "followsCursor");
    column->addWidget(InspectorLayout::row("Follow the cursor", follows, palette, this));
    column->addWidget(InspectorLayout::button("Remove zoom", "removeZoom", actions.removeZoom, palette, this));
    shows_.push_back([=](const EditorInspectorState::Zoom& s) {
        title->setText(selectedZoomTitle(*s.selected));
        InspectorLayout::showNumberRow(amountRow, *amount, s.selected->amount);
        InspectorLayout::showNumberRow(softnessRow, *softness, s.selected->softness);
        follows->setOn(s.selected->followsCursor);
    });
}

bool ZoomPanel::setState(const EditorInspectorState::Zoom& state, bool ready) {
    if (!sameZoomShape(state, state_)) return false;
    state_ = state;
    setEnabled(ready);
    for (const auto& show : shows_) show(state_);
    return true;
}

} // namespace App
