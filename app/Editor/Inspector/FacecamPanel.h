#pragma once

// The inspector's facecam tab: the camera's shape, size and place for the whole recording (a grid of the nine
// places), and the selected clip's own camera layout. Without a camera it says so and offers nothing.
//
// GUI thread only.

#include "app/Common/PMPalette.h"
#include "app/Editor/Inspector/EditorInspectorActions.h"
#include "app/Editor/Inspector/EditorInspectorState.h"

#include <QAbstractButton>
#include <QWidget>

#include <string>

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
};

} // namespace App
