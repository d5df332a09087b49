#pragma once

// The inspector's cursor tab: whether the cursor shows and, while it does, its style and size.
//
// GUI thread only.

#include "app/Common/PMPalette.h"
#include "app/Editor/Inspector/EditorInspectorActions.h"
#include "app/Editor/Inspector/EditorInspectorState.h"

#include <QWidget>

namespace App {

class CursorPanel : public QWidget {
    Q_OBJECT

public:
    CursorPanel(const EditorInspectorState::Cursor& state, bool ready, const EditorInspectorActions& actions,
                const PMPalette& palette, QWidget* parent = nullptr);
};

} // namespace App
