#include "Editor/Media/SegmentPlacement.h"

#include <algorithm>
#include <cmath>

namespace Editor {

namespace {
constexpr double shortestPiece = 0.001;
constexpr double slowestRate = 0.05;

Platform::MediaTime at600(double seconds) {
    return Platform::MediaTime::makeWithSeconds(seconds, compositionTimescale);
}
} // namespace

bool placeSegment(Platform::CompositionTrack& into, const std::shared_ptr<const Platform::Asset>& asset,
                  int sourceTrackID, Platform::MediaTimeRange trackRange,
                  const TimelineExportEditPlan::Segment& segment, double offsetSeconds) {
    double a = segment.sourceStart - offsetSeconds;
    double b = segment.sourceEnd - offsetSeconds;
    double trackStart = trackRange.start.seconds();
    double trackEnd = trackRange.end().seconds();
    if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(trackStart) || !std::isfinite(trackEnd) ||
        !std::isfinite(segment.outputStart))
        return false;
    double lo = std::max(a, trackStart);
    double hi = std::min(b, trackEnd);
    if (!(hi - lo > shortestPiece)) return false;
    double speed = std::max(segment.speed, slowestRate);
    if (!std::isfinite(speed)) return false;
    Platform::MediaTime outputStart = at600(segment.outputStart + (lo - a) / speed);
    Platform::MediaTime outputEnd = at600(segment.outputStart + (hi - a) / speed);
    Platform::MediaTime sourceStart = at600(lo);
    Platform::MediaTime sourceEnd = at600(hi);
    Platform::MediaTime inserted = sourceEnd - sourceStart;
    if (!(inserted > Platform::MediaTime::zero()) || outputStart < Platform::MediaTime::zero()) return false;
    into.insertTimeRange(Platform::MediaTimeRange::fromTo(sourceStart, sourceEnd), asset, sourceTrackID, outputStart);
    Platform::MediaTime scaledTo = outputEnd - outputStart;
    if (scaledTo > Platform::MediaTime::zero() && scaledTo != inserted)
        into.scaleTimeRange({outputStart, inserted}, scaledTo);
    return true;
}

} // namespace Editor
