#pragma once

// The inspector's captions tab: captions on or off, the transcription's progress or failure, the caption style and
// one editable row per caption.
//
// GUI thread only.

#include "app/Common/PMPalette.h"
#include "app/Editor/Inspector/EditorInspectorActions.h"
#include "app/Editor/Inspector/EditorInspectorState.h"

#include <QWidget>

namespace App {

class CaptionsPanel : public QWidget {
    Q_OBJECT

public:
    CaptionsPanel(const EditorInspectorState::Captions& state, bool ready, const EditorInspectorActions& actions,
                  const PMPalette& palette, QWidget* parent = nullptr);
};

} // namespace App
