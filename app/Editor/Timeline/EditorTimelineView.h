#pragma once

// The editor's timeline widget: a ruler, the video row (clips with their thumbnails), the zoom row, the voice and music
// rows (clips with their waveforms) when they hold anything, the playhead, and a scroll bar while the view is
// zoomed in; above them the add-clip menu and the add-audio menu (a voiceover, an audio file, or a song from the music
// library or the computer).
//
// It draws one `EditorTimelineState` and keeps only the state of the pointer: what it hovers, the drag in progress
// (a `TimelineGesture`, whose preview is drawn until the release makes its one call) and whether a file is being
// dragged over it. A press that does not travel is a click: it selects what is under it, or moves the playhead
// there; a press on the ruler or an empty stretch of a row takes the playhead, which then follows the pointer
// (scrubbing) until the release. A dropped file is added by its kind: a video file to the video row, an audio file to
// the voice row, or to the music row when dropped there; any other file is refused with a message.
//
// A right click offers what fits the place: on a clip, its speeds; on the empty voice or music row, what can be
// added there; elsewhere, the clips that can be added. A clip's speed badge offers its speeds too, and the zoom
// buttons and slider at the top right widen or narrow the view.
//
// Every clip, zoom region and audio clip is also a named child without pointer input of its own, so keyboard
// focus, screen readers and tests find it by name; the pointer is handled by the timeline itself. Those children
// are made again only when the items are others: the playhead's many moves a second keep them (and a screen
// reader's place among them).
//
// GUI thread only.

#include "app/Common/PMPalette.h"
#include "app/Editor/Common/EditorTheme.h"
#include "app/Editor/Timeline/EditorTimelineActions.h"
#include "app/Editor/Timeline/EditorTimelineState.h"
#include "app/Editor/Timeline/TimelineGesture.h"
#include "app/Editor/Timeline/TimelineZoomControls.h"

#include <QWidget>

#include <memory>

#include <optional>
#include <string>
#include <utility>
#include <vector>

class QMenu;

namespace App {

class EditorTimelineView : public QWidget {
    Q_OBJECT

public:
    // What the pointer is over while no button is held.
    struct Hover {
        enum class Kind { lane, clip, clipEdge, zoom, zoomEdge, audio, audioEdge };
        Kind kind = Kind::lane;
        int index = -1; // among the clips, zoom regions or audio clips of the row
        double time = 0;
        bool operator==(const Hover&) const = default;
    };

    EditorTimelineView(EditorTimelineState state, EditorTimelineActions actions, const PMPalette& palette,
                       const EditorPalette& editorPalette, QWidget* parent = nullptr);

    void setState(EditorTimelineState state);
    const EditorTimelineState& state() const { return state_; }
    // The lane's scale: where each time is drawn.
    TimelineScale scale() const;

    // The pointer's state, for the views and tests.
    std::optional<TimelineGesture::TrimPreview> trimPreview() const {
        return previewAs<TimelineGesture::TrimPreview>();
    }
    std::optional<TimelineGesture::ZoomDrag> zoomDrag() const { return previewAs<TimelineGesture::ZoomDrag>(); }
    std::optional<TimelineGesture::ClipMove> clipMove() const { return previewAs<TimelineGesture::ClipMove>(); }
    std::optional<TimelineGesture::AudioTrim> audioTrim() const { return previewAs<TimelineGesture::AudioTrim>(); }
    std::optional<TimelineGesture::AudioMove> audioMove() const { return previewAs<TimelineGesture::AudioMove>(); }
    // The view's left edge when the scroll bar was taken; none unless it is being dragged.
    std::optional<double> scrollDragStart() const { return scrollDragStart_; }
    const std::optional<Hover>& hover() const { return hover_; }
    // The playhead is being carried by the pointer.
    bool scrubbing() const { return scrubbing_; }
    // A file is being dragged over the timeline.
    bool dragging() const { return dragging_; }

    // The rectangles the rows and items are drawn in, in the widget's coordinates.
    QRectF videoRow() const;
    QRectF zoomRow() const;
    std::optional<QRectF> voiceRow() const;
    std::optional<QRectF> musicRow() const;
    QRectF scrollTrack() const;
    QRectF scrollThumb() const;
    QRectF clipRect(const EditorTimelineState::Clip& clip) const;

    QSize sizeHint() const override { return {1100, 220}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    template <typename Preview>
    std::optional<Preview> previewAs() const {
        if (!gesture_ || !gesture_->isDrag()) return std::nullopt;
        if (auto* preview = std::get_if<Preview>(&gesture_->preview())) return *preview;
        return std::nullopt;
    }

    // "Record voiceover", the audio file, and the two ways to a song, under the add-audio button.
    void showAddAudioMenu(QWidget& button);
    // The speeds of a video clip (the playhead moves into it) or of a voice or music clip, at the pointer.
    void showClipSpeedMenu(int index, double time);
    void showAudioSpeedMenu(const EditorTimelineState::Audio& audio);
    // What can be added to a row, at the pointer.
    void showAddMenu(EditorTimelineActions::DropRow row);
    // A menu item's callback: the action, while this timeline lives.
    std::function<void()> callback(std::function<void()> EditorTimelineActions::*action);
    // The children that follow the state: the zoom controls, the speed badges, the rows' add buttons.
    void layoutControls();
    // The badge at a clip's top left: its speed when not 1, and what of its sound is off.
    static QString badgeText(const EditorTimelineState::Clip& clip);
    std::optional<QRectF> badgeRect(const EditorTimelineState::Clip& clip) const;
    void rebuildItems();
    // Each item's stand-in: its object name and its accessible name.
    std::vector<std::pair<QString, QString>> itemTitles() const;
    void layoutItems();
    std::optional<Hover> hoverAt(QPointF point) const;
    std::optional<TimelineGesture> gestureAt(QPointF point, const Hover& hover) const;
    void click(QPointF point, const std::optional<Hover>& hover, Qt::KeyboardModifiers modifiers);
    void reportPointer(QPointF point);

    void paintRuler(QPainter& painter) const;
    void paintLanes(QPainter& painter) const;
    void paintClips(QPainter& painter) const;
    void paintZooms(QPainter& painter) const;
    void paintAudioRow(QPainter& painter, const std::vector<EditorTimelineState::Audio>& clips, QRectF row,
                       bool isMusic) const;
    void paintPlayhead(QPainter& painter) const;
    void paintScrollBar(QPainter& painter) const;

    EditorTimelineState state_;
    EditorTimelineActions actions_;
    const PMPalette& palette_;
    const EditorPalette& ed_;
    std::optional<TimelineGesture> gesture_;
    std::optional<double> scrollDragStart_;
    std::optional<Hover> hover_;
    bool scrubbing_ = false;
    bool scrubMoved_ = false; // the pointer moved since the press that took the playhead
    bool dragging_ = false;
    std::optional<EditorTimelineActions::DropRow> dropRow_;
    QWidget* items_ = nullptr; // the named children, one per item
    std::vector<std::pair<QString, QString>> itemTitles_;
    // The add-audio menu while it may be open; replaced by the next one.
    std::shared_ptr<QMenu> addAudioMenu_;
    TimelineZoomControls* zoomControls_ = nullptr;
    // One per clip, in the clips' order; hidden while the clip plays at normal speed.
    std::vector<QWidget*> speedBadges_;
    QWidget* addVoice_ = nullptr;
    QWidget* addMusic_ = nullptr;
};

} // namespace App
