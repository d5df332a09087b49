#include "app/Editor/Timeline/TimelinePointer.h"

#include <algorithm>
#include <utility>

namespace App {

void TimelinePointer::press(const TimelineLayout& layout, QPointF point, Qt::KeyboardModifiers modifiers) {
    const EditorTimelineState& state = layout.state;
    if (state.zoom > 1 && layout.scrollThumb().adjusted(0, -4, 0, 4).contains(point)) {
        gesture_ =
            TimelineGesture::scroll(state.start, state.baseLength, state.span, layout.scrollTrack().width(), point.x());
        scrollDragStart_ = state.start;
        return;
    }
    hover_ = TimelineHitTest::hoverAt(layout, point);
    if (hover_) gesture_ = TimelineHitTest::gestureAt(layout, point, *hover_);
    if (gesture_) return;
    click(layout, point, modifiers);
    scrubbing_ = hover_ && hover_->kind == Hover::Kind::lane;
    scrubMoved_ = false;
}

bool TimelinePointer::move(const TimelineLayout& layout, QPointF point) {
    if (gesture_) {
        gesture_->move(point.x());
        return true;
    }
    if (scrubbing_) {
        scrubMoved_ = true;
        callIfSet(actions_.scrub, std::clamp(layout.scale().time(point.x()), 0.0, layout.state.length));
        return false;
    }
    auto hover = TimelineHitTest::hoverAt(layout, point);
    const bool changed = hover != hover_;
    if (changed) hover_ = hover;
    reportPointer(layout, point);
    return changed;
}

bool TimelinePointer::release(const TimelineLayout& layout, QPointF point, Qt::MouseButton button,
                              Qt::KeyboardModifiers modifiers) {
    if (button == Qt::LeftButton && std::exchange(scrubbing_, false)) {
        // A scrub lands exactly where the pointer let go, whatever it still had waiting; a click has seeked already.
        if (std::exchange(scrubMoved_, false))
            callIfSet(actions_.seek, std::clamp(layout.scale().time(point.x()), 0.0, layout.state.length));
        return true;
    }
    if (!gesture_ || button != Qt::LeftButton) return false;
    TimelineGesture gesture = std::move(*gesture_);
    gesture_.reset();
    scrollDragStart_.reset();
    bool wasDrag = gesture.isDrag();
    gesture.finish(point.x(), actions_);
    if (!wasDrag) click(layout, point, modifiers);
    return true;
}

void TimelinePointer::leave() {
    hover_.reset();
    callIfSet(actions_.pointerMoved, std::nullopt);
}

std::optional<double> TimelinePointer::thumbStart() const {
    if (!scrollDragStart_) return std::nullopt;
    return std::get<TimelineGesture::ScrollDrag>(gesture_->preview()).start;
}

void TimelinePointer::reportPointer(const TimelineLayout& layout, QPointF point) const {
    TimelineScale lane = layout.scale();
    const double left = TimelineLayout::laneLeft;
    if (lane.laneWidth <= 0 || point.x() < left || point.x() > left + lane.laneWidth)
        return callIfSet(actions_.pointerMoved, std::nullopt);
    callIfSet(actions_.pointerMoved, std::pair{(point.x() - left) / lane.laneWidth, lane.laneWidth});
}

void TimelinePointer::click(const TimelineLayout& layout, QPointF point, Qt::KeyboardModifiers modifiers) const {
    const EditorTimelineState& state = layout.state;
    bool adds = modifiers & (Qt::ShiftModifier | Qt::ControlModifier);
    double time = std::clamp(layout.scale().time(point.x()), 0.0, state.length);
    if (!hover_ || hover_->kind == Hover::Kind::lane) return callIfSet(actions_.seek, time);
    switch (hover_->kind) {
    case Hover::Kind::clip:
    case Hover::Kind::clipEdge: {
        auto found = std::find_if(state.clips.begin(), state.clips.end(),
                                  [&](const auto& clip) { return clip.clip.index == hover_->index; });
        if (found == state.clips.end()) return;
        if (adds) return callIfSet(actions_.toggleSelection, Editor::TimelineSelectedItem::clip(found->clip.clipID));
        return callIfSet(actions_.selectClip, hover_->index);
    }
    case Hover::Kind::zoom:
    case Hover::Kind::zoomEdge: {
        const QUuid& id = state.zooms.at(std::size_t(hover_->index)).pill.id;
        if (adds) return callIfSet(actions_.toggleSelection, Editor::TimelineSelectedItem::zoom(id));
        return callIfSet(actions_.selectZoom, id);
    }
    case Hover::Kind::audio:
    case Hover::Kind::audioEdge: {
        const auto& clips = TimelineHitTest::audioClipsAt(layout, point);
        if (hover_->index >= int(clips.size())) return;
        const QUuid& id = clips[std::size_t(hover_->index)].clip.id;
        if (adds) return callIfSet(actions_.toggleSelection, Editor::TimelineSelectedItem::audio(id));
        return callIfSet(actions_.selectAudioClip, id, std::optional(time));
    }
    case Hover::Kind::lane:
        break;
    }
}

} // namespace App
