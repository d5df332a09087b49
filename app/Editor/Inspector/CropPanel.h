#pragma once

// The inspector's crop tab: the frame with the kept part outlined, and a choice of aspects centred in the frame
// (or the whole frame). Its controls are made again only when a crop is set or cleared; the outline, the chosen
// aspect and the kept share change in place.
//
// GUI thread only.

#include "app/Common/PMPalette.h"
#include "app/Editor/Inspector/EditorInspectorActions.h"
#include "app/Editor/Inspector/EditorInspectorState.h"

#include <QWidget>

#include <functional>
#include <vector>

namespace App {

class CropPanel : public QWidget {
    Q_OBJECT

public:
    CropPanel(const EditorInspectorState::Crop& state, bool ready, const EditorInspectorActions& actions,
              const PMPalette& palette, QWidget* parent = nullptr);
    // Shows `state` in place and returns true when it has the shown state's shape; otherwise changes nothing and
    // returns false, for the owner to make the panel again.
    bool setState(const EditorInspectorState::Crop& state, bool ready);

private:
    EditorInspectorState::Crop state_;
    std::vector<std::function<void(const EditorInspectorState::Crop&)>> shows_;
};

} // namespace App
