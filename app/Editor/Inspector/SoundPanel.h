#pragma once

// The inspector's sound tab: the sound of what is selected on the timeline (a video clip's microphone and system
// audio and its voice clean-up, a voice clip's volume and clean-up, a music clip's volume and fit), or why there is
// nothing to set; and the voice clean-up's progress or failure. Its controls are made again only for another shape
// (another kind of target, a line or a note coming or going); volumes, switches and texts change in place, so a
// volume held by the pointer outlives the clean-up's progress.
//
// GUI thread only.

#include "app/Common/PMPalette.h"
#include "app/Editor/Inspector/EditorInspectorActions.h"
#include "app/Editor/Inspector/EditorInspectorState.h"

#include <QWidget>

#include <functional>
#include <vector>

namespace App {

class SoundPanel : public QWidget {
    Q_OBJECT

public:
    SoundPanel(const EditorInspectorState::Sound& state, bool ready, const EditorInspectorActions& actions,
               const PMPalette& palette, QWidget* parent = nullptr);
    // Shows `state` in place and returns true when it has the shown state's shape; otherwise changes nothing and
    // returns false, for the owner to make the panel again.
    bool setState(const EditorInspectorState::Sound& state, bool ready);

    using Show = std::function<void(const EditorInspectorState::Sound&)>;

private:
    EditorInspectorState::Sound state_;
    std::vector<Show> shows_;
};

} // namespace App
