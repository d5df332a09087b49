#include "app/Editor/Timeline/TimelineHitTest.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace App {
namespace {

using HitKind = TimelineHitTest::Hover::Kind;

// Whether the press at `x` is nearer an item's leading edge than its trailing one.
bool nearerLeadingEdge(const TimelineScale& lane, double x, double start, double end) {
    return std::abs(lane.x(start) - x) <= std::abs(lane.x(end) - x);
}

std::optional<TimelineGesture> clipGestureAt(const TimelineLayout& layout, double x,
                                             const TimelineHitTest::Hover& hover) {
    const EditorTimelineState& state = layout.state;
    TimelineScale lane = layout.scale();
    auto found = std::find_if(state.clips.begin(), state.clips.end(),
                              [&](const auto& clip) { return clip.clip.index == hover.index; });
    if (found == state.clips.end()) return std::nullopt;
    TimelineGesture::Span span{found->clip.start, found->clip.end, found->roomBefore, found->roomAfter};
    if (hover.kind == HitKind::clipEdge)
        return TimelineGesture::trimClip(hover.index, nearerLeadingEdge(lane, x, span.start, span.end), span,
                                         state.frameDuration, lane, x);
    std::vector<TimelineGesture::Span> spans;
    for (const auto& clip : state.clips) spans.push_back({clip.clip.start, clip.clip.end});
    return TimelineGesture::moveClip(int(found - state.clips.begin()), spans, lane, x);
}

TimelineGesture zoomGestureAt(const TimelineLayout& layout, double x, const TimelineHitTest::Hover& hover) {
    TimelineScale lane = layout.scale();
    const auto& pill = layout.state.zooms.at(std::size_t(hover.index)).pill;
    using Part = TimelineGesture::ZoomDrag::Part;
    Part part = hover.kind == HitKind::zoom                        ? Part::body
                : nearerLeadingEdge(lane, x, pill.start, pill.end) ? Part::leadingEdge
                                                                   : Part::trailingEdge;
    return TimelineGesture::dragZoom(pill.id, part, {pill.start, pill.end}, layout.state.length, lane, x);
}

std::optional<TimelineGesture> audioGestureAt(const TimelineLayout& layout, QPointF point,
                                              const TimelineHitTest::Hover& hover) {
    const EditorTimelineState::Audio* audio = nullptr;
    for (auto [row, clips] :
         {std::pair{layout.voiceRow(), &layout.state.voice}, std::pair{layout.musicRow(), &layout.state.music}})
        if (!audio && row && row->contains(point) && hover.index < int(clips->size()))
            audio = &(*clips)[std::size_t(hover.index)];
    if (!audio) return std::nullopt;
    TimelineScale lane = layout.scale();
    const double x = point.x();
    TimelineGesture::Span span{audio->clip.start, audio->clip.end,
                               audio->clip.sourceStart / std::max(audio->clip.speed, 0.05), audio->roomAfter};
    if (hover.kind == HitKind::audioEdge)
        return TimelineGesture::trimAudio(audio->clip.id, nearerLeadingEdge(lane, x, span.start, span.end), span,
                                          TimelineHitTest::audioMinimumLength, lane, x);
    return TimelineGesture::moveAudio(audio->clip.id, span, lane, x);
}

} // namespace

std::optional<TimelineHitTest::Hover> TimelineHitTest::hoverAt(const TimelineLayout& layout, QPointF point) {
    const EditorTimelineState& state = layout.state;
    TimelineScale lane = layout.scale();
    double time = lane.time(point.x());
    if (point.x() < TimelineLayout::laneLeft || point.x() > TimelineLayout::laneLeft + lane.laneWidth ||
        point.y() < TimelineLayout::rulerTop)
        return std::nullopt;
    auto near = [&](double edgeTime) { return std::abs(lane.x(edgeTime) - point.x()) <= edgeReach; };
    auto inside = [&](double start, double end) { return time >= start && time <= end; };
    using Kind = Hover::Kind;
    if (layout.videoRow().contains(point)) {
        // Where two clips meet, the edge belongs to the clip the pointer is over.
        for (const auto& clip : state.clips)
            if (inside(clip.clip.start, clip.clip.end) && (near(clip.clip.start) || near(clip.clip.end)))
                return Hover{Kind::clipEdge, clip.clip.index, time};
        for (const auto& clip : state.clips) {
            if (near(clip.clip.start) || near(clip.clip.end)) return Hover{Kind::clipEdge, clip.clip.index, time};
            if (inside(clip.clip.start, clip.clip.end)) return Hover{Kind::clip, clip.clip.index, time};
        }
    }
    if (layout.zoomRow().contains(point))
        for (int i = 0; i < int(state.zooms.size()); ++i) {
            const auto& pill = state.zooms[std::size_t(i)].pill;
            if (near(pill.start) || near(pill.end)) return Hover{Kind::zoomEdge, i, time};
            if (inside(pill.start, pill.end)) return Hover{Kind::zoom, i, time};
        }
    for (auto [row, clips] : {std::pair{layout.voiceRow(), &state.voice}, std::pair{layout.musicRow(), &state.music}}) {
        if (!row || !row->contains(point)) continue;
        for (int i = 0; i < int(clips->size()); ++i) {
            const auto& clip = (*clips)[std::size_t(i)].clip;
            if (near(clip.start) || near(clip.end)) return Hover{Kind::audioEdge, i, time};
            if (inside(clip.start, clip.end)) return Hover{Kind::audio, i, time};
        }
    }
    return Hover{Kind::lane, -1, time};
}

std::optional<TimelineGesture> TimelineHitTest::gestureAt(const TimelineLayout& layout, QPointF point,
                                                          const Hover& hover) {
    switch (hover.kind) {
    case Hover::Kind::clipEdge:
    case Hover::Kind::clip:
        return clipGestureAt(layout, point.x(), hover);
    case Hover::Kind::zoomEdge:
    case Hover::Kind::zoom:
        return zoomGestureAt(layout, point.x(), hover);
    case Hover::Kind::audioEdge:
    case Hover::Kind::audio:
        return audioGestureAt(layout, point, hover);
    case Hover::Kind::lane:
        return std::nullopt;
    }
    return std::nullopt;
}

const std::vector<EditorTimelineState::Audio>& TimelineHitTest::audioClipsAt(const TimelineLayout& layout,
                                                                             QPointF point) {
    return layout.musicRow() && layout.musicRow()->contains(point) ? layout.state.music : layout.state.voice;
}

} // namespace App
