#pragma once

// The inspector's background tab: one tile per gradient, then none; the current one is outlined. Its tiles are
// made again only for another list of backgrounds or a custom one coming or going; the outline moves in place.
//
// GUI thread only.

#include "app/Common/PMPalette.h"
#include "app/Editor/Inspector/EditorInspectorActions.h"
#include "app/Editor/Inspector/EditorInspectorState.h"

#include <QWidget>

#include <functional>
#include <vector>

namespace App {

class BackgroundPanel : public QWidget {
    Q_OBJECT

public:
    BackgroundPanel(const EditorInspectorState::Background& state, bool ready, const EditorInspectorActions& actions,
                    const PMPalette& palette, QWidget* parent = nullptr);
    // Shows `state` in place and returns true when it has the shown state's shape; otherwise changes nothing and
    // returns false, for the owner to make the panel again.
    bool setState(const EditorInspectorState::Background& state, bool ready);

private:
    EditorInspectorState::Background state_;
    std::vector<std::function<void(const EditorInspectorState::Background&)>> shows_;
};

} // namespace App
