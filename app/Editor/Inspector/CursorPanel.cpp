#include "app/Editor/Inspector/CursorPanel.h"

#include "app/Editor/Inspector/InspectorControls.h"

#include <QLabel>
#include <QVBoxLayout>

namespace App {

CursorPanel::CursorPanel(const EditorInspectorState::Cursor& state, bool ready, const EditorInspectorActions& actions,
                         const PMPalette& palette, QWidget* parent)
    : QWidget(parent) {
    setEnabled(ready);
    QVBoxLayout* column = InspectorLayout::column(this);
    column->addWidget(InspectorLayout::title("Cursor", palette, this));
    column->addWidget(InspectorLayout::row(
        "Show cursor", InspectorLayout::toggle(state.visible, palette, actions.setCursorVisible, this, "cursorVisible"),
        palette, this));
    if (!state.visible) return;
    std::vector<QString> titles;
    int selected = -1;
    for (int i = 0; i < int(state.styles.size()); ++i) {
        titles.push_back(QString::fromStdString(state.styles[std::size_t(i)].title));
        if (state.styles[std::size_t(i)].id == state.style) selected = i;
    }
    column->addWidget(InspectorLayout::note("Style", palette, this));
    column->addWidget(InspectorLayout::choices(
        titles, selected, palette,
        [styles = state.styles, set = actions.setCursorStyle](int i) {
            if (set) set(styles[std::size_t(i)].id);
        },
        this, "cursorStyle", 3));
    column->addWidget(InspectorLayout::row(QString("Size  %1×").arg(state.size, 0, 'f', 1),
                                           new InspectorSlider(state.size, 1, 8, palette, actions.setCursorSize),
                                           palette, this));
}

} // namespace App
