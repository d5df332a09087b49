#pragma once

// The editor window's whole content: the header bar over a row of the tool rail, the transcript (while shown),
// the canvas column and the right-hand column; then the transport bar, the timeline's resize handle and the
// timeline. It also presents the recording picker and music library sheets and the editor's two alerts.
//
// Everything it shows follows the view model's published state; its only state of its own is the timeline
// height the user dragged. The window builds it with live video; the still render builds it offscreen with a
// poster frame and a fixed size, and grabs it right after construction, so every region is built here and now.
//
// GUI thread only.

#include "app/UI/PMPalette.h"

#include <QImage>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include <optional>

namespace App {

class EditorViewModel;

struct EditorViewOptions {
    std::optional<QImage> posterFrame; // the still render's frame; none in the window
    bool showsLiveVideo = true;        // false in the still render: no live player, no drops, no scrolling
    std::optional<QSize> renderSize;   // points; none = fill the window (live) or 1512 x 982 (still render)
};

class EditorView : public QWidget {
    Q_OBJECT

public:
    EditorView(EditorViewModel& model, ColorScheme scheme, EditorViewOptions options, QWidget* parent = nullptr);
    ~EditorView() override;

private:
    QPointer<EditorViewModel> model_;
    ColorScheme scheme_;
    EditorViewOptions options_;
};

} // namespace App
