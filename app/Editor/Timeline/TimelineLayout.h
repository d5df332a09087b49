#pragma once

// Where the editor's timeline puts each thing, in the widget's coordinates: the lane's scale, the rows, the scroll
// bar, the clips and their badges. A plain value made afresh for each paint or pointer event from the state the
// timeline draws, the widget's size and where a carried scroll bar has taken the view; every member is a pure
// function of those.

#include "app/Editor/Timeline/EditorTimelineState.h"
#include "app/Editor/Timeline/TimelineGesture.h"

#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace App {

struct TimelineLayout {
    // Measures in points.
    static constexpr double rulerTop = 36;
    static constexpr double rulerHeight = 20;
    static constexpr double videoTop = 60;
    static constexpr double videoHeight = 64;
    static constexpr double zoomTop = 130;
    static constexpr double zoomHeight = 26;
    static constexpr double rowGap = 8;
    static constexpr double voiceHeight = 60;
    static constexpr double musicHeight = 44;
    static constexpr double laneLeft = 72;
    static constexpr double laneRightMargin = 16;
    static constexpr double scrollBarHeight = 6;
    static constexpr double scrollBarBottom = 8;
    static constexpr double itemRadius = 6;

    const EditorTimelineState& state;
    QSizeF size;
    // The time at the lane's left edge: the state's, or where a carried scroll bar has taken it.
    double laneStart = 0;
    // The time the scroll bar's thumb stands at: the state's, or the carried thumb's from the press on.
    double thumbStart = 0;

    // The lane's scale: where each time is drawn.
    TimelineScale scale() const;
    QRectF videoRow() const;
    QRectF zoomRow() const;
    std::optional<QRectF> voiceRow() const;
    std::optional<QRectF> musicRow() const;
    QRectF scrollTrack() const;
    QRectF scrollThumb() const;
    QRectF clipRect(const EditorTimelineState::Clip& clip) const;
    // The badge at a clip's top left, when it has one.
    std::optional<QRectF> badgeRect(const EditorTimelineState::Clip& clip) const;

    // The badge's text: the clip's speed when not 1, what of its sound is off, and whether its sound is still read.
    static QString badgeText(const EditorTimelineState::Clip& clip);
    static QString speedLabel(double speed);
};

} // namespace App
