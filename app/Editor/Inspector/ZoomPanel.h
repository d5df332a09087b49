#pragma once

// The inspector's zoom tab: the automatic zooms switch and, for the zoom region selected on the timeline, its
// amount, softness and whether it follows the cursor. Its controls are made again only for another shape (a zoom
// selected or no longer, a problem with the automatic zooms found or gone); values change them in place.
//
// GUI thread only.

#include "app/Common/PMPalette.h"
#include "app/Editor/Inspector/EditorInspectorActions.h"
#include "app/Editor/Inspector/EditorInspectorState.h"

#include <QWidget>

#include <functional>
#include <vector>

namespace App {

class ZoomPanel : public QWidget {
    Q_OBJECT

public:
    ZoomPanel(const EditorInspectorState::Zoom& state, bool ready, const EditorInspectorActions& actions,
              const PMPalette& palette, QWidget* parent = nullptr);
    // Shows `state` in place and returns true when it has the shown state's shape; otherwise changes nothing and
    // returns false, for the owner to make the panel again.
    bool setState(const EditorInspectorState::Zoom& state, bool ready);

private:
    EditorInspectorState::Zoom state_;
    std::vector<std::function<void(const EditorInspectorState::Zoom&)>> shows_;
};

} // namespace App
