#include "app/Editor/Model/TimelineViewport.h"

#include <algorithm>
#include <cmath>

namespace App {

namespace {
constexpr double shortestBase = 30;
constexpr double narrowestSpan = 0.12;
constexpr double shortTimelineLargestZoom = 250;
// A zoom this close to 1 shows the whole timeline.
constexpr double wholeTimelineZoom = 1.0001;
} // namespace

double TimelineViewport::baseLength(double length) { return std::max(length, shortestBase); }

double TimelineViewport::largestZoom(double length) {
    if (length <= shortestBase) return shortTimelineLargestZoom;
    return std::max(length / narrowestSpan, 1.0);
}

void TimelineViewport::setZoom(double requested, const double* anchor, double length, double playhead) {
    double base = baseLength(length);
    double oldSpan = base / zoom;
    double a = start + oldSpan * 0.5;
    double f = 0.5;
    if (anchor && std::isfinite(*anchor)) {
        a = *anchor;
        f = oldSpan > 0 ? std::clamp((a - start) / oldSpan, 0.0, 1.0) : 0.5;
    } else if (oldSpan > 0 && start <= playhead && playhead <= start + oldSpan) {
        a = playhead;
        f = (a - start) / oldSpan;
    }
    // A request that is not a number keeps the zoom rather than poisoning every later span.
    if (std::isfinite(requested) || requested > 0) zoom = std::clamp(requested, 1.0, largestZoom(length));
    start = a - f * (base / zoom);
    clamp(length);
}

void TimelineViewport::clamp(double length) {
    double base = baseLength(length);
    lastDuration = base;
    zoom = std::min(std::max(zoom, 1.0), largestZoom(length));
    start = std::min(std::max(start, 0.0), std::max(0.0, base - base / zoom));
}

void TimelineViewport::keepScale(double length) {
    double last = lastDuration;
    if (!(last > 0)) return;
    double base = baseLength(length);
    if (std::abs(base - last) <= 1e-6) return;
    double oldSpan = last / zoom;
    double newSpan = (base < last && zoom <= wholeTimelineZoom) ? base : std::min(base, oldSpan);
    zoom = base / std::max(newSpan, 0.0001);
}

void TimelineViewport::reveal(double playhead, double length) {
    if (zoom <= wholeTimelineZoom) return;
    double visible = span(length);
    if (playhead > start + visible) {
        start = playhead;
    } else if (playhead < start) {
        start = playhead - visible / 2;
    } else {
        return;
    }
    clamp(length);
}

} // namespace App
