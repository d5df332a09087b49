#pragma once

// The pointer's part of the editor's timeline, from press to release: what it hovers, the drag in progress (a
// `TimelineGesture`, whose preview is drawn until the release makes its one call) and the playhead carried along
// the ruler or an empty stretch of a row (scrubbing). A press that does not travel is a click: it selects what is
// under it, or moves the playhead there. Each event is given the layout the timeline had when it came.
//
// Holds no widget; it ends in the timeline's actions. GUI thread only.

#include "app/Editor/Timeline/EditorTimelineActions.h"
#include "app/Editor/Timeline/TimelineGesture.h"
#include "app/Editor/Timeline/TimelineHitTest.h"
#include "app/Editor/Timeline/TimelineLayout.h"

#include <QPointF>

#include <optional>
#include <variant>

namespace App {

class TimelinePointer {
public:
    using Hover = TimelineHitTest::Hover;

    // `actions` must outlive the pointer.
    explicit TimelinePointer(const EditorTimelineActions& actions) : actions_(actions) {}

    // A left press while the timeline is ready.
    void press(const TimelineLayout& layout, QPointF point, Qt::KeyboardModifiers modifiers);
    // Returns whether the timeline must be drawn again.
    bool move(const TimelineLayout& layout, QPointF point);
    bool release(const TimelineLayout& layout, QPointF point, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void leave();

    // The drag's preview once the pointer has travelled far enough.
    template <typename Preview>
    std::optional<Preview> preview() const {
        if (!gesture_ || !gesture_->isDrag()) return std::nullopt;
        if (auto* preview = std::get_if<Preview>(&gesture_->preview())) return *preview;
        return std::nullopt;
    }
    bool pressed() const { return gesture_.has_value(); }
    // The carried scroll bar's thumb, from the press on (drag or not); none unless it is taken.
    std::optional<double> thumbStart() const;
    std::optional<double> scrollDragStart() const { return scrollDragStart_; }
    const std::optional<Hover>& hover() const { return hover_; }
    bool scrubbing() const { return scrubbing_; }

private:
    void click(const TimelineLayout& layout, QPointF point, Qt::KeyboardModifiers modifiers) const;
    void reportPointer(const TimelineLayout& layout, QPointF point) const;

    const EditorTimelineActions& actions_;
    std::optional<TimelineGesture> gesture_;
    std::optional<double> scrollDragStart_;
    std::optional<Hover> hover_;
    bool scrubbing_ = false;
    bool scrubMoved_ = false; // the pointer moved since the press that took the playhead
};

} // namespace App
