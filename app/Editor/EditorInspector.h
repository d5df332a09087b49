#pragma once

// The editor's right-hand column when no export or share panel is open: a strip of the seven tabs (zoom,
// background, cursor, crop, facecam, sound, captions) over the open tab's controls. It draws one
// `EditorInspectorState` and asks through `EditorInspectorActions`; in the window the tab scrolls, in the render
// mode it is drawn whole.
//
// GUI thread only.

#include "app/Common/PMPalette.h"
#include "app/Editor/EditorInspectorActions.h"
#include "app/Editor/EditorInspectorState.h"
#include "app/Editor/EditorTheme.h"

#include <QWidget>

#include <optional>

namespace App {

class EditorInspector : public QWidget {
    Q_OBJECT

public:
    static constexpr int width = 348;

    EditorInspector(EditorInspectorState state, EditorInspectorActions actions, bool scrollsPanel,
                    const PMPalette& palette, const EditorPalette& editorPalette, QWidget* parent = nullptr);
    void setState(EditorInspectorState state);
    const EditorInspectorState& state() const { return state_; }

    // "Zoom", "Background", …
    static QString title(EditorInspectorTab tab);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    void callSelect(EditorInspectorTab tab);

    EditorInspectorState state_;
    EditorInspectorActions actions_;
    bool scrollsPanel_;
    const PMPalette& palette_;
    const EditorPalette& ed_;
    QWidget* body_ = nullptr;
    std::optional<EditorInspectorTab> shownTab_;
};

} // namespace App
