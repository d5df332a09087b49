#pragma once

// The inspector's sound tab: the sound of what is selected on the timeline (a video clip's microphone and system
// audio and its voice clean-up, a voice clip's volume and clean-up, a music clip's volume and fit), or why there is
// nothing to set; and the voice clean-up's progress or failure.
//
// GUI thread only.

#include "app/Common/PMPalette.h"
#include "app/Editor/Inspector/EditorInspectorActions.h"
#include "app/Editor/Inspector/EditorInspectorState.h"

#include <QWidget>

namespace App {

class SoundPanel : public QWidget {
    Q_OBJECT

public:
    SoundPanel(const EditorInspectorState::Sound& state, bool ready, const EditorInspectorActions& actions,
               const PMPalette& palette, QWidget* parent = nullptr);
};

} // namespace App
