#include "app/Editor/Inspector/ZoomPanel.h"

#include "app/Editor/Inspector/InspectorControls.h"

#include <QLabel>
#include <QVBoxLayout>

namespace App {

ZoomPanel::ZoomPanel(const EditorInspectorState::Zoom& state, bool ready, const EditorInspectorActions& actions,
                     const PMPalette& palette, QWidget* parent)
    : QWidget(parent) {
    setEnabled(ready);
    QVBoxLayout* column = InspectorLayout::column(this);
    column->addWidget(InspectorLayout::title("Zoom", palette, this));
    column->addWidget(InspectorLayout::row(
        "Automatic zooms",
        InspectorLayout::toggle(state.autoZoomsOn, palette, actions.setAutoZoomsOn, this, "autoZooms"), palette, this));
    if (state.autoZoomProblem) {
        QLabel* problem = InspectorLayout::note(QString::fromStdString(*state.autoZoomProblem), palette, this);
        problem->setObjectName("autoZoomProblem");
        column->addWidget(problem);
    }
    QString count =
        state.zoomCount == 1 ? "1 zoom on the timeline" : QString("%1 zooms on the timeline").arg(state.zoomCount);
    column->addWidget(InspectorLayout::note(count, palette, this));
    if (!state.selected) {
        column->addWidget(InspectorLayout::note("Select a zoom on the timeline to change it.", palette, this));
        return;
    }
    const Editor::EditorZoomInspector& zoom = *state.selected;
    column->addWidget(InspectorLayout::title(zoom.isAuto ? "Automatic zoom" : "Zoom", palette, this));
    column->addWidget(InspectorLayout::row(QString("Amount  %1×").arg(zoom.amount, 0, 'f', 1),
                                           new InspectorSlider(zoom.amount, 1, 5, palette, actions.setZoomAmount),
                                           palette, this));
    column->addWidget(InspectorLayout::row(
        "Softness", new InspectorSlider(zoom.softness, 0, 1, palette, actions.setZoomSoftness), palette, this));
    column->addWidget(InspectorLayout::row(
        "Follow the cursor",
        InspectorLayout::toggle(zoom.followsCursor, palette, actions.setZoomFollowsCursor, this, "followsCursor"),
        palette, this));
    column->addWidget(InspectorLayout::button("Remove zoom", "removeZoom", actions.removeZoom, palette, this));
}

} // namespace App
