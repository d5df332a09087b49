#pragma once

// The inspector's facecam tab: the camera's shape, size and place for the whole recording (a grid of the nine
// places), and the selected clip's own camera layout. Without a camera it says so and offers nothing. Its controls
// are made again only when the camera, the offered shapes or places or the selected clip come or go; the chosen
// values change in place.
//
// GUI thread only.

#include "app/Common/PMPalette.h"
#include "app/Editor/Inspector/EditorInspectorActions.h"
#include "app/Editor/Inspector/EditorInspectorState.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

namespace App {

class FacecamPanel : public QWidget {
    Q_OBJECT

public:
    FacecamPanel(const EditorInspectorState::Facecam& state, bool ready, const EditorInspectorActions& actions,
                 const PMPalette& palette, QWidget* parent = nullptr);

    // "top-left" → "Top left": the name's hyphen-separated parts, empty ones dropped, joined by spaces, the first
    // capitalized and the rest as they are.
    static std::string accessibilityTitle(const std::string& anchor);
    // Where a cell of the grid draws the camera's mark; bottom trailing for every name it does not know.
    static Qt::Alignment alignment(const std::string& anchor);
    // One cell of the place grid, showing the camera's mark at the anchor's place; `on` for the current place.
    static QAbstractButton* positionCell(const std::string& anchor, bool on, const PMPalette& palette, QWidget* parent);

    // Shows `state` in place and returns true when it has the shown state's shape; otherwise changes nothing and
    // returns false, for the owner to make the panel again.
    bool setState(const EditorInspectorState::Facecam& state, bool ready);

private:
    EditorInspectorState::Facecam state_;
    std::vector<std::function<void(const EditorInspectorState::Facecam&)>> shows_;
};

} // namespace App
