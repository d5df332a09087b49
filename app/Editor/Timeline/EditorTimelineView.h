#pragma once

// The editor's timeline widget: a ruler, the video row (clips with their thumbnails), the zoom row, the voice and music
// rows (clips with their waveforms) when they hold anything, the playhead, and a scroll bar while the view is
// zoomed in; above them the add-clip menu and the add-audio menu (a voiceover, an audio file, or a song from the music
// library or the computer).
//
// It draws one `EditorTimelineState` and keeps only the state of the pointer and of a file dragged over it; the
// widget lays its parts out and hands each event to the part it belongs to:
// - `TimelineLayout`: where each row, clip and the scroll bar lie;
// - `TimelinePainter`: the drawing, from the state, the layout and the pointer;
// - `TimelinePointer` (with `TimelineHitTest` and `TimelineGesture`): hovering, clicking, dragging and scrubbing;
// - `TimelineDrop`: files dropped on a row;
// - `TimelineMenus`: the add and speed menus, and what a right click offers;
// - `TimelineControls`: the header buttons, the zoom controls, the rows' add buttons and the speed badges' buttons;
// - `TimelineStandIns`: an accessible object per item, read as the widget's children, so screen readers and tests find
//   each by name;
// - `TimelineKeys`: what the keys select while the timeline has the focus (Return: what lies under the playhead;
//   Alt+Left and Alt+Right: along the selected item's row), and the selection's words, which the widget's
//   accessible description carries and announces on each change.
//
// GUI thread only.

#include "app/Common/PMPalette.h"
#include "app/Editor/Common/EditorTheme.h"
#include "app/Editor/Timeline/EditorTimelineActions.h"
#include "app/Editor/Timeline/EditorTimelineState.h"
#include "app/Editor/Timeline/TimelineControls.h"
#include "app/Editor/Timeline/TimelineDrop.h"
#include "app/Editor/Timeline/TimelineGesture.h"
#include "app/Editor/Timeline/TimelineKeys.h"
#include "app/Editor/Timeline/TimelineLayout.h"
#include "app/Editor/Timeline/TimelineMenus.h"
#include "app/Editor/Timeline/TimelinePointer.h"
#include "app/Editor/Timeline/TimelineStandIns.h"

#include <QWidget>

#include <cstddef>
#include <optional>

namespace App {

class EditorTimelineView : public QWidget {
    Q_OBJECT

public:
    EditorTimelineView(EditorTimelineState state, EditorTimelineActions actions, const PMPalette& palette,
                       const EditorPalette& editorPalette, QWidget* parent = nullptr);

    void setState(EditorTimelineState state);
    // The playhead alone moved (many times a second while playing): its old and new places are drawn anew, and
    // nothing else of the timeline is touched.
    void setCurrentTime(double time);
    const EditorTimelineState& state() const { return state_; }
    // Where everything lies now, the lane following a carried scroll bar; it reads the state until the next one.
    TimelineLayout timelineLayout() const;
    // The lane's scale: where each time is drawn.
    TimelineScale scale() const { return timelineLayout().scale(); }

    // The pointer's state (hover, drag and its preview, scrub), for the views and tests.
    const TimelinePointer& pointer() const { return pointer_; }
    std::optional<TimelineGesture::TrimPreview> trimPreview() const {
        return pointer_.preview<TimelineGesture::TrimPreview>();
    }
    // The playhead is being carried by the pointer.
    bool scrubbing() const { return pointer_.scrubbing(); }
    // A file is being dragged over the timeline.
    bool dragging() const { return drop_.dragging(); }

    // The rectangles the rows are drawn in, in the widget's coordinates; `timelineLayout` has the rest.
    QRectF videoRow() const { return timelineLayout().videoRow(); }
    QRectF zoomRow() const { return timelineLayout().zoomRow(); }
    std::optional<QRectF> voiceRow() const { return timelineLayout().voiceRow(); }
    std::optional<QRectF> musicRow() const { return timelineLayout().musicRow(); }
    QRectF scrollThumb() const { return timelineLayout().scrollThumb(); }

    // What a screen reader reads of the items.
    const TimelineStandIns& standIns() const { return standIns_; }

    QSize sizeHint() const override { return {1100, 220}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // A clip's speed badge was clicked: its speeds, at the badge.
    void badgeClicked(std::size_t slot, const QWidget& badge);
    // Selects `item` as a click on it does; `seekToStart` brings the playhead to its start first.
    void select(TimelineKeys::Item item, bool seekToStart);
    void describeSelection();

    EditorTimelineState state_;
    EditorTimelineActions actions_;
    const PMPalette& palette_;
    const EditorPalette& ed_;
    TimelinePointer pointer_;
    TimelineDrop drop_;
    TimelineMenus menus_;
    TimelineControls controls_;
    TimelineStandIns standIns_;
};

} // namespace App
