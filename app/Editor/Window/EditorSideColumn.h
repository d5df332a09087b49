#pragma once

// The editor view's right-hand column: the share panel, the export panel or the inspector, as the export state asks.
// A panel is made anew only when the column switches panels; otherwise the shown one takes its new state in place.
// A panel that goes while it holds the keyboard's focus hands it back to the control that opened it (the header's
// "Save to file" or "Share"), so that the person goes on from there rather than from no control at all.
//
// GUI thread only.

#include "app/Common/FocusReturn.h"
#include "app/Common/PMPalette.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace App {

struct EditorPalette;
class EditorViewModel;

class EditorSideColumn : public QWidget {
public:
    static constexpr int width = 348;

    enum class Panel { share, exportPanel, inspector };
    // The share panel wins over the export panel, which wins over the inspector; a share flag without a share
    // controller falls through.
    static Panel panelFor(bool showSharePanel, bool hasShareController, bool showExportPanel);

    // `over`: the widget the export panel's dialogs are presented over.
    EditorSideColumn(EditorViewModel& model, bool showsLiveVideo, const PMPalette& palette,
                     const EditorPalette& editorPalette, QWidget* over, QWidget* parent);

    Panel shown() const { return shown_; }
    QWidget* panel() const { return panel_; }

    // Switches panels when the export state asks for another; else the shown one takes its state.
    void refresh();
    // The inspector takes its state, while it shows.
    void refreshInspector();

    // Presses the shown panel's close button, as a click would; false when the inspector shows or the close button
    // cannot be pressed now.
    bool closePanel();

private:
    Panel asked() const;
    QWidget* makePanel(Panel panel);

    QPointer<EditorViewModel> model_;
    bool showsLiveVideo_;
    const PMPalette& pal_;
    const EditorPalette& ed_;
    QWidget* over_;
    QVBoxLayout* layout_ = nullptr;
    Panel shown_ = Panel::inspector;
    QWidget* panel_ = nullptr;
    // The control that had the focus when the column turned from the inspector to a panel.
    std::optional<FocusReturn> opener_;
};

} // namespace App
