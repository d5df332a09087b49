#pragma once

// The inspector's captions tab: captions on or off, the transcription's progress or failure, the caption style and
// one editable row per caption. Its controls are made again only when captions are turned on or off, a status line
// comes or goes or the number of captions changes; values and caption texts change in place, so a caption being
// typed keeps its field and focus.
//
// GUI thread only.

#include "app/Common/PMPalette.h"
#include "app/Editor/Inspector/EditorInspectorActions.h"
#include "app/Editor/Inspector/EditorInspectorState.h"

#include <QWidget>

#include <functional>
#include <vector>

namespace App {

class CaptionsPanel : public QWidget {
    Q_OBJECT

public:
    CaptionsPanel(const EditorInspectorState::Captions& state, bool ready, const EditorInspectorActions& actions,
                  const PMPalette& palette, QWidget* parent = nullptr);
    // Shows `state` in place and returns true when it has the shown state's shape; otherwise changes nothing and
    // returns false, for the owner to make the panel again.
    bool setState(const EditorInspectorState::Captions& state, bool ready);

private:
    EditorInspectorState::Captions state_;
    std::vector<std::function<void(const EditorInspectorState::Captions&)>> shows_;
};

} // namespace App
