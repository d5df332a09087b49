#pragma once

// The inspector's zoom tab: the automatic zooms switch and, for the zoom region selected on the timeline, its
// amount, softness and whether it follows the cursor.
//
// GUI thread only.

#include "app/Common/PMPalette.h"
#include "app/Editor/Inspector/EditorInspectorActions.h"
#include "app/Editor/Inspector/EditorInspectorState.h"

#include <QWidget>

namespace App {

class ZoomPanel : public QWidget {
    Q_OBJECT

public:
    ZoomPanel(const EditorInspectorState::Zoom& state, bool ready, const EditorInspectorActions& actions,
              const PMPalette& palette, QWidget* parent = nullptr);
};

} // namespace App
