#include "app/Editor/Timeline/TimelineGesture.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace App {
namespace {

constexpr double noLimit = std::numeric_limits<double>::infinity();

double clampTo(double value, double low, double high) { return std::max(low, std::min(value, high)); }

// Where a clip carried to `centre` lands among the others: after every other clip whose middle is left of it.
int landingIndex(const std::vector<TimelineGesture::Span>& clips, int carried, double centre) {
    int index = 0;
    for (int i = 0; i < int(clips.size()); ++i)
        if (i != carried && (clips[i].start + clips[i].end) / 2 < centre) ++index;
    return index;
}

} // namespace

double TimelineScale::x(double time) const { return span > 0 ? laneX + (time - start) / span * laneWidth : laneX; }

double TimelineScale::time(double x) const { return start + (x - laneX) * secondsPerPoint(); }

TimelineGesture::TimelineGesture(Preview preview, double pressX, double secondsPerPoint)
    : original_(preview), preview_(std::move(preview)), pressX_(pressX), secondsPerPoint_(secondsPerPoint) {}

TimelineGesture TimelineGesture::trimClip(int index, bool leadingEdge, Span clip, double minimumLength,
                                          TimelineScale scale, double pressX) {
    double edge = leadingEdge ? clip.start : clip.end;
    TimelineGesture gesture(TrimPreview{index, leadingEdge, edge}, pressX, scale.secondsPerPoint());
    double length = std::max(minimumLength, 0.0);
    if (leadingEdge) {
        gesture.low_ = std::max(0.0, clip.start - clip.roomBefore.value_or(noLimit));
        gesture.high_ = std::max(gesture.low_, clip.end - length);
    } else {
        gesture.low_ = clip.start + length;
        gesture.high_ = std::max(gesture.low_, clip.end + clip.roomAfter.value_or(noLimit));
    }
    return gesture;
}

TimelineGesture TimelineGesture::moveClip(int index, std::vector<Span> clips, TimelineScale scale, double pressX) {
    TimelineGesture gesture(ClipMove{index, 0, index}, pressX, scale.secondsPerPoint());
    gesture.clips_ = std::move(clips);
    return gesture;
}

TimelineGesture TimelineGesture::dragZoom(QUuid id, ZoomDrag::Part part, Span region, double timelineLength,
                                          TimelineScale scale, double pressX) {
    TimelineGesture gesture(ZoomDrag{id, part, region.start, region.end}, pressX, scale.secondsPerPoint());
    gesture.low_ = 0;
    gesture.high_ = std::max(timelineLength, region.end);
    // A region dragged by one edge keeps a tenth of a second, enough to stay visible and grabbable.
    gesture.minimumLength_ = std::min(0.1, std::max(region.end - region.start, 0.0));
    return gesture;
}

TimelineGesture TimelineGesture::trimAudio(QUuid id, bool leadingEdge, Span clip, double minimumLength,
                                           TimelineScale scale, double pressX) {
    TimelineGesture video = trimClip(0, leadingEdge, clip, minimumLength, scale, pressX);
    TimelineGesture gesture(AudioTrim{id, leadingEdge, leadingEdge ? clip.start : clip.end}, pressX,
                            scale.secondsPerPoint());
    gesture.low_ = video.low_;
    gesture.high_ = video.high_;
    return gesture;
}

TimelineGesture TimelineGesture::moveAudio(QUuid id, Span clip, TimelineScale scale, double pressX) {
    TimelineGesture gesture(AudioMove{id, clip.start}, pressX, scale.secondsPerPoint());
    gesture.low_ = 0;
    gesture.high_ = noLimit;
    return gesture;
}

TimelineGesture TimelineGesture::scroll(double timelineStart, double baseLength, double span, double trackWidth,
                                        double pressX) {
    // The thumb moves through the track as the view moves through the base length.
    double secondsPerPoint = trackWidth > 0 ? baseLength / trackWidth : 0;
    TimelineGesture gesture(ScrollDrag{timelineStart}, pressX, secondsPerPoint);
    gesture.low_ = 0;
    gesture.high_ = std::max(0.0, baseLength - span);
    return gesture;
}

void TimelineGesture::move(double x) {
    if (!std::isfinite(x)) return;
    if (std::abs(x - pressX_) >= dragThreshold) isDrag_ = true;
    if (!isDrag_) return;
    follow((x - pressX_) * secondsPerPoint_);
}

void TimelineGesture::follow(double seconds) {
    preview_ = original_;
    if (auto* trim = std::get_if<TrimPreview>(&preview_)) {
        trim->time = clampTo(trim->time + seconds, low_, high_);
    } else if (auto* trim = std::get_if<AudioTrim>(&preview_)) {
        trim->time = clampTo(trim->time + seconds, low_, high_);
    } else if (auto* move = std::get_if<AudioMove>(&preview_)) {
        move->start = clampTo(move->start + seconds, low_, high_);
    } else if (auto* scroll = std::get_if<ScrollDrag>(&preview_)) {
        scroll->start = clampTo(scroll->start + seconds, low_, high_);
    } else if (auto* carried = std::get_if<ClipMove>(&preview_)) {
        const Span& clip = clips_.at(std::size_t(carried->index));
        carried->offset = seconds;
        carried->toIndex = landingIndex(clips_, carried->index, (clip.start + clip.end) / 2 + seconds);
    } else if (auto* zoom = std::get_if<ZoomDrag>(&preview_)) {
        double length = zoom->end - zoom->start;
        switch (zoom->part) {
        case ZoomDrag::Part::body:
            zoom->start = clampTo(zoom->start + seconds, low_, std::max(low_, high_ - length));
            zoom->end = zoom->start + length;
            break;
        case ZoomDrag::Part::leadingEdge:
            zoom->start = clampTo(zoom->start + seconds, low_, zoom->end - minimumLength_);
            break;
        case ZoomDrag::Part::trailingEdge:
            zoom->end = clampTo(zoom->end + seconds, zoom->start + minimumLength_, high_);
            break;
        }
    }
}

bool TimelineGesture::finish(double x, const EditorTimelineActions& actions) {
    move(x);
    if (!isDrag_ || preview_ == original_) return false;
    if (auto* trim = std::get_if<TrimPreview>(&preview_)) {
        callIfSet(actions.trimClip, trim->index, trim->leadingEdge, trim->time);
    } else if (auto* trim = std::get_if<AudioTrim>(&preview_)) {
        callIfSet(actions.trimAudioClip, trim->id, trim->leadingEdge, trim->time);
    } else if (auto* move = std::get_if<AudioMove>(&preview_)) {
        callIfSet(actions.moveAudioClip, move->id, move->start);
    } else if (auto* scroll = std::get_if<ScrollDrag>(&preview_)) {
        callIfSet(actions.scrollTo, scroll->start);
    } else if (auto* carried = std::get_if<ClipMove>(&preview_)) {
        if (carried->toIndex == carried->index) return false;
        callIfSet(actions.moveClip, carried->index, carried->toIndex);
    } else if (auto* zoom = std::get_if<ZoomDrag>(&preview_)) {
        callIfSet(actions.setZoomSpan, zoom->id, zoom->start, zoom->end);
    }
    return true;
}

} // namespace App
