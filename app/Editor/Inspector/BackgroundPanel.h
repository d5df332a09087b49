#pragma once

// The inspector's background tab: one tile per gradient, then none; the current one is outlined.
//
// GUI thread only.

#include "app/Common/PMPalette.h"
#include "app/Editor/Inspector/EditorInspectorActions.h"
#include "app/Editor/Inspector/EditorInspectorState.h"

#include <QWidget>

namespace App {

class BackgroundPanel : public QWidget {
    Q_OBJECT

public:
    BackgroundPanel(const EditorInspectorState::Background& state, bool ready, const EditorInspectorActions& actions,
                    const PMPalette& palette, QWidget* parent = nullptr);
};

} // namespace App
