#include "app/Editor/Timeline/EditorTimelineView.h"

#include "app/Common/PopoverStyle.h"
#include "app/Editor/Timeline/TimelinePainter.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <utility>

namespace App {
namespace {

// How far the playhead's drawing reaches either side of its time: its head is 12 points wide.
constexpr double headReach = 8;

} // namespace

EditorTimelineView::EditorTimelineView(EditorTimelineState state, EditorTimelineActions actions,
                                       const PMPalette& palette, const EditorPalette& editorPalette, QWidget* parent)
    : QWidget(parent), state_(std::move(state)), actions_(std::move(actions)), palette_(palette), ed_(editorPalette),
      pointer_(actions_), drop_(actions_), menus_(*this, actions_, palette_),
      controls_(
          *this, menus_, [this](double zoom) { callIfSet(actions_.setZoom, zoom); },
          [this](std::size_t slot, const QWidget& badge) { badgeClicked(slot, badge); }, palette_),
      standIns_(*this, [this] { return timelineLayout(); }) {
    setObjectName("editorTimeline");
    setAccessibleName("Timeline");
    setMouseTracking(true);
    // Tab reaches the timeline, so that its keys select what the pointer would.
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(state_.acceptsDrops);
    setMinimumHeight(150);
    controls_.layout(timelineLayout());
    describeSelection();
}

void EditorTimelineView::setState(EditorTimelineState state) {
    state_ = std::move(state);
    setAcceptDrops(state_.acceptsDrops);
    standIns_.rebuild();
    controls_.layout(timelineLayout());
    describeSelection();
    update();
}

void EditorTimelineView::setCurrentTime(double time) {
    if (time == state_.currentTime) return;
    const TimelineScale lane = timelineLayout().scale();
    // The playhead's strip: its head and line, and the antialiased pixels beside them.
    auto strip = [&](double at) {
        double x = lane.x(at);
        if (!(x > -headReach)) x = -headReach; // NaN too
        x = std::min(x, width() + headReach);
        return QRectF(x - headReach, 0, 2 * headReach, height()).toAlignedRect();
    };
    const QRect before = strip(state_.currentTime);
    state_.currentTime = time;
    update(before);
    update(strip(time));
}

TimelineLayout EditorTimelineView::timelineLayout() const {
    // While the scroll bar is carried the lane follows it; the model hears of the new start on release.
    auto scrolled = pointer_.preview<TimelineGesture::ScrollDrag>();
    return {state_, QSizeF(size()), scrolled ? scrolled->start : state_.start,
            pointer_.thumbStart().value_or(state_.start)};
}

void EditorTimelineView::badgeClicked(std::size_t slot, const QWidget& badge) {
    if (slot >= state_.clips.size()) return;
    const TimelineLayout now = timelineLayout();
    const auto& clip = state_.clips[slot];
    auto box = now.badgeRect(clip);
    menus_.showClipSpeedMenu(state_, clip.clip.index, box ? now.scale().time(box->center().x()) : clip.clip.start,
                             &badge);
}

void EditorTimelineView::select(TimelineKeys::Item item, bool seekToStart) {
    const double start = TimelineKeys::start(state_, item);
    switch (item.row) {
    case TimelineKeys::Row::video:
        if (seekToStart) callIfSet(actions_.seek, start);
        return callIfSet(actions_.selectClip, state_.clips[item.slot].clip.index);
    case TimelineKeys::Row::zoom:
        if (seekToStart) callIfSet(actions_.seek, start);
        return callIfSet(actions_.selectZoom, state_.zooms[item.slot].pill.id);
    case TimelineKeys::Row::voice:
    case TimelineKeys::Row::music: {
        const auto& row = item.row == TimelineKeys::Row::voice ? state_.voice : state_.music;
        return callIfSet(actions_.selectAudioClip, row[item.slot].clip.id,
                         seekToStart ? std::optional(start) : std::nullopt);
    }
    }
}

void EditorTimelineView::describeSelection() {
    const QString description = TimelineKeys::description(state_);
    if (description == accessibleDescription()) return;
    setAccessibleDescription(description);
    // Said at once, also when the focus stays where it is (a key changed the selection under it).
    QAccessibleEvent changed(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
}

void EditorTimelineView::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool select = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && modifiers == 0;
    const bool along = (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) && modifiers == Qt::AltModifier;
    if (!state_.ready || !(select || along)) return QWidget::keyPressEvent(event);
    event->accept();
    const auto item =
        select ? TimelineKeys::underPlayhead(state_) : TimelineKeys::beside(state_, event->key() == Qt::Key_Right);
    if (item) this->select(*item, along);
}

void EditorTimelineView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const TimelineLayout now = timelineLayout();
    TimelinePainter(now, pointer_, drop_, palette_, ed_, QRectF(event->rect())).paint(painter);
    // Return and Alt+arrows act on the timeline only while it has the keys: the ring says where they go.
    if (hasFocus()) {
        painter.setRenderHint(QPainter::Antialiasing);
        PopoverStyle::focusRing(painter, QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 6, palette_.text);
    }
}

void EditorTimelineView::resizeEvent(QResizeEvent*) { controls_.layout(timelineLayout()); }

void EditorTimelineView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !state_.ready) return;
    pointer_.press(timelineLayout(), event->position(), event->modifiers());
}

void EditorTimelineView::mouseMoveEvent(QMouseEvent* event) {
    if (pointer_.move(timelineLayout(), event->position())) update();
}

void EditorTimelineView::mouseReleaseEvent(QMouseEvent* event) {
    if (pointer_.release(timelineLayout(), event->position(), event->button(), event->modifiers())) update();
}

void EditorTimelineView::leaveEvent(QEvent*) {
    pointer_.leave();
    update();
}

void EditorTimelineView::contextMenuEvent(QContextMenuEvent* event) {
    if (!state_.ready || pointer_.pressed()) return;
    const TimelineLayout now = timelineLayout();
    const QPointF point = event->pos();
    auto hover = TimelineHitTest::hoverAt(now, point);
    if (!hover) return;
    event->accept();
    menus_.showContextMenu(now, point, *hover);
}

void EditorTimelineView::dragEnterEvent(QDragEnterEvent* event) {
    if (drop_.enter(state_, *event)) update();
}

void EditorTimelineView::dragMoveEvent(QDragMoveEvent* event) {
    if (drop_.move(timelineLayout(), *event)) update();
}

void EditorTimelineView::dragLeaveEvent(QDragLeaveEvent*) {
    drop_.leave();
    update();
}

void EditorTimelineView::dropEvent(QDropEvent* event) {
    update();
    drop_.drop(timelineLayout(), *event);
}

} // namespace App
