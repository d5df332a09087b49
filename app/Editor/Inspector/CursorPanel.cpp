#include "app/Editor/Inspector/CursorPanel.h"

#include "app/Common/TogglePill.h"
#include "app/Editor/Inspector/InspectorControls.h"

#include <QLabel>
#include <QVBoxLayout>

namespace App {
namespace {

bool sameCursorShape(const EditorInspectorState::Cursor& a, const EditorInspectorState::Cursor& b) {
    return a.visible == b.visible && a.styles == b.styles;
}

int cursorStyleIndex(const EditorInspectorState::Cursor& state) {
    for (int i = 0; i < int(state.styles.size()); ++i)
        if (state.styles[std::size_t(i)].id == state.style) return i;
    return -1;
}

} // namespace

CursorPanel::CursorPanel(const EditorInspectorState::Cursor& state, bool ready, const EditorInspectorActions& actions,
                         const PMPalette& palette, QWidget* parent)
    : QWidget(parent), state_(state) {
    setEnabled(ready);
    QVBoxLayout* column = InspectorLayout::column(this);
    column->addWidget(InspectorLayout::title("Cursor", palette, this));
    TogglePill* visible =
        InspectorLayout::toggle(state.visible, palette, actions.setCursorVisible, this, "cursorVisible");
    column->addWidget(InspectorLayout::row("Show cursor", visible, palette, this));
    shows_.push_back([visible](const EditorInspectorState::Cursor& s) { visible->setOn(s.visible); });
    if (!state.visible) return;
    std::vector<QString> titles;
    for (const auto& style : state.styles) titles.push_back(QString::fromStdString(style.title));
    column->addWidget(InspectorLayout::note("Style", palette, this));
    QWidget* styles = InspectorLayout::choices(
        titles, cursorStyleIndex(state), palette,
        [this, set = actions.setCursorStyle](int i) {
            if (set) set(state_.styles[std::size_t(i)].id);
        },
        this, "cursorStyle", 3);
    column->addWidget(styles);
    auto* size = new InspectorSlider(state.size, 1, 8, palette, actions.setCursorSize, InspectorLayout::factor());
    size->setObjectName("cursorSize");
    QWidget* sizeRow = InspectorLayout::numberRow("Size", size, state.size, palette, this);
    column->addWidget(sizeRow);
    shows_.push_back([styles, size, sizeRow](const EditorInspectorState::Cursor& s) {
        InspectorLayout::choose(styles, cursorStyleIndex(s));
        InspectorLayout::showNumberRow(sizeRow, *size, s.size);
    });
}

bool CursorPanel::setState(const EditorInspectorState::Cursor& state, bool ready) {
    if (!sameCursorShape(state, state_)) return false;
    state_ = state;
    setEnabled(ready);
    for (const auto& show : shows_) show(state_);
    return true;
}

} // namespace App
