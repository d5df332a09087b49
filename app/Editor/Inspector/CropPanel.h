#pragma once

// The inspector's crop tab: the frame with the kept part outlined, and a choice of aspects centred in the frame
// (or the whole frame).
//
// GUI thread only.

#include "app/Common/PMPalette.h"
#include "app/Editor/Inspector/EditorInspectorActions.h"
#include "app/Editor/Inspector/EditorInspectorState.h"

#include <QWidget>

namespace App {

class CropPanel : public QWidget {
    Q_OBJECT

public:
    CropPanel(const EditorInspectorState::Crop& state, bool ready, const EditorInspectorActions& actions,
              const PMPalette& palette, QWidget* parent = nullptr);
};

} // namespace App
