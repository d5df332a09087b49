#pragma once

// The editor window's whole content: the header bar over a row of the tool rail, the transcript (while shown),
// the canvas column and the right-hand column; then the transport bar, the timeline's resize handle and the
// timeline. It also presents the recording picker and music library sheets and the editor's two alerts.
//
// Everything it shows follows the window's models; its only state of its own is the timeline height the user
// dragged, which lasts as long as the view. Each region listens to the models it draws, and after their change
// notices gets its new state (the regions keep their own pointer and scroll state): an edit reaches the header, the
// tool rail, the inspector, the transport bar and the timeline, a tick of the playhead the transport bar, the
// canvas, the rail and the timeline, and so on (see `follow`). A region is made anew only when the right-hand column
// (`EditorSideColumn`) switches panels; Tab follows the reading order (`EditorFocusOrder`), and the sheets and alerts
// their flags
// (`EditorSheets`). While a voiceover take is being prepared or recorded, pointer input anywhere in the content is
// dropped.
//
// The window builds it with live video; the still render builds it offscreen with a poster frame and a fixed
// size, and grabs it right after construction, so every region is built in the constructor.
//
// GUI thread only.

#include "app/Common/PMPalette.h"

#include <QImage>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace App {

struct EditorPalette;
class EditorCanvas;
class EditorFocusOrder;
class EditorHeaderBar;
class EditorTimelineView;
class EditorToolRail;
class EditorTransportBar;
class EditorSheets;
class EditorSideColumn;
class EditorViewModel;
class NoMicBanner;
class TimelineResizeHandle;
class TranscriptPanel;

struct EditorViewOptions {
    std::optional<QImage> posterFrame; // the still render's frame; none in the window
    bool showsLiveVideo = true;        // false in the still render: no live player, no drops, no scrolling
    std::optional<QSize> renderSize;   // points; none = fill the window (live) or 1512 x 982 (still render)
};

class EditorView : public QWidget {
    Q_OBJECT

public:
    static constexpr int transcriptWidth = 300;
    static constexpr int transcriptPadding = 16;
    static constexpr QSize stillRenderSize{1512, 982};

    // Before any drag: 340 with a voice row, else 272, less 52 without a music row.
    static double defaultTimelineHeight(bool showsVoiceRow, bool showsMusicRow);

    EditorView(EditorViewModel& model, ColorScheme scheme, EditorViewOptions options, QWidget* parent = nullptr);
    ~EditorView() override;

    // The dragged height once the handle was dragged, else the default for the rows shown now.
    double timelineHeight() const;
    std::optional<double> draggedTimelineHeight() const { return draggedTimelineHeight_; }

    // What the failure notice's "Try again" does (the window opens its recording again); nothing by default.
    void setTryAgain(std::function<void()> tryAgain) { tryAgain_ = std::move(tryAgain); }

    // The sheets and alerts presented over the view.
    const EditorSheets& sheets() const { return *sheets_; }

    // Escape's way out of the export or share panel: presses the shown panel's close button, as a click would; false
    // when the inspector shows or the close button cannot be pressed now.
    bool closeSidePanel();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    QWidget* buildMiddleRow();
    QWidget* buildCanvasColumn();
    // Each region listens to the models it draws (the regions are bits, see EditorView.cpp).
    void follow(EditorViewModel& model);
    // A burst of change notices refreshes once, on the next turn of the event loop: a control whose click changed
    // the model is never rebuilt inside its own event handler.
    void scheduleRefresh(unsigned regions);
    void refreshRegions(unsigned regions);
    void refreshTranscript();
    void refreshCanvasColumn();
    void refreshTimeline();
    void refreshPointerLock();
    void setDraggedTimelineHeight(double height);

    QPointer<EditorViewModel> model_;
    const PMPalette& pal_;
    const EditorPalette& ed_;
    EditorViewOptions options_;
    std::optional<double> draggedTimelineHeight_;
    std::function<void()> tryAgain_;
    bool pointerLocked_ = false;
    unsigned pendingRegions_ = 0;

    EditorHeaderBar* header_ = nullptr;
    EditorToolRail* rail_ = nullptr;
    QWidget* transcriptColumn_ = nullptr;
    QWidget* transcriptSeparator_ = nullptr;
    TranscriptPanel* transcript_ = nullptr;
    QVBoxLayout* canvasLayout_ = nullptr;
    NoMicBanner* micBanner_ = nullptr;
    EditorCanvas* canvas_ = nullptr;
    EditorSideColumn* side_ = nullptr;
    EditorTransportBar* transport_ = nullptr;
    TimelineResizeHandle* resizeHandle_ = nullptr;
    EditorTimelineView* timeline_ = nullptr;
    EditorSheets* sheets_ = nullptr;
    EditorFocusOrder* focusOrder_ = nullptr;
};

} // namespace App
