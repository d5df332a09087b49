#pragma once

// The inspector's cursor tab: whether the cursor shows and, while it does, its style and size. Its controls are made
// again only when the cursor is shown or hidden or the styles differ; values change them in place.
//
// GUI thread only.

#include "app/Common/PMPalette.h"
#include "app/Editor/Inspector/EditorInspectorActions.h"
#include "app/Editor/Inspector/EditorInspectorState.h"

#include <QWidget>

#include <functional>
#include <vector>

namespace App {

class CursorPanel : public QWidget {
    Q_OBJECT

public:
    CursorPanel(const EditorInspectorState::Cursor& state, bool ready, const EditorInspectorActions& actions,
                const PMPalette& palette, QWidget* parent = nullptr);
    // Shows `state` in place and returns true when it has the shown state's shape; otherwise changes nothing and
    // returns false, for the owner to make the panel again.
    bool setState(const EditorInspectorState::Cursor& state, bool ready);

private:
    EditorInspectorState::Cursor state_;
    std::vector<std::function<void(const EditorInspectorState::Cursor&)>> shows_;
};

} // namespace App
