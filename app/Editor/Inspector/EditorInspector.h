#pragma once

// The editor's right-hand column when no export or share panel is open: a strip of the seven tabs (zoom,
// background, cursor, crop, facecam, sound, captions) over the open tab's controls. It draws one
// `EditorInspectorState` and asks through `EditorInspectorActions`; in the window the tab scrolls, in the render
// mode it is drawn whole.
//
// The tab strip and the scroll area are made once: a change of the state changes the tabs in place (which is on,
// whether the sound tab can be chosen) and keeps the scroll position, so focus on a tab and a press held on it
// outlive it. The open tab's panel changes its controls' values and enabled states in place too; it is made again
// only for another tab or when its shape changes (a row more or less, another set of controls), so a slider being
// dragged, the focus and the hover outlive the values coming back while a person edits. A control that had the focus
// when its tab changes shape (a switch that shows more rows) hands it to the control made in its place.
//
// GUI thread only.

#include "app/Common/PMPalette.h"
#include "app/Editor/Common/EditorTheme.h"
#include "app/Editor/Inspector/EditorInspectorActions.h"
#include "app/Editor/Inspector/EditorInspectorState.h"

#include <QWidget>

#include <utility>
#include <vector>

class QAbstractButton;
class QScrollArea;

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

    // The open tab's controls; the scroll area they scroll in (none in the render mode).
    QWidget* tabPanel() const { return tabPanel_; }
    QScrollArea* scrollArea() const { return scroll_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void buildFrame();
    void showTabs();
    // Makes the open tab's controls anew, for another tab or another shape of the open one (`sameTab`).
    void rebuildTab(bool sameTab);
    void callSelect(EditorInspectorTab tab);

    EditorInspectorState state_;
    EditorInspectorActions actions_;
    bool scrollsPanel_;
    const PMPalette& palette_;
    const EditorPalette& ed_;
    std::vector<std::pair<EditorInspectorTab, QAbstractButton*>> tabButtons_;
    QWidget* content_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* tabPanel_ = nullptr;
};

} // namespace App
