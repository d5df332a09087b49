#include "Platform/media/CompositionFrameProducer.h"

#include "Platform/media/FittedPictureSize.h"

#include <QTransform>

#include <cmath>

namespace Platform {

QImage CompositionFrameProducer::frameAt(MediaTime outputTime) {
    std::vector<VideoFrameSource::Frame> frames = source_.framesAt(outputTime, drawnSizes(outputTime));
    if (frames.empty()) return {};
    const CompositionTrack* track = source_.composition().track(frames.front().trackID);
    AffineTransform turn = track ? track->preferredTransform : AffineTransform::identity();
    if (turn == AffineTransform::identity()) return std::move(frames.front().image);
    // Only the turn matters here: QImage::transformed moves the result back to the origin by itself.
    return frames.front().image.transformed(QTransform(turn.a, turn.b, turn.c, turn.d, 0, 0));
}

VideoFrameSource::DrawnSizes CompositionFrameProducer::drawnSizes(MediaTime time) const {
    VideoFrameSource::DrawnSizes sizes;
    if (area_.isEmpty()) return sizes;
    for (const CompositionTrack* track : source_.composition().tracks(AssetTrack::Kind::video)) {
        const CompositionSegment* segment = track->segment(time);
        const AssetTrack* source =
            segment && !segment->isEmpty() ? segment->asset->track(segment->sourceTrackID) : nullptr;
        if (!source || !(source->naturalSize.width >= 1) || !(source->naturalSize.height >= 1)) continue;
        QSize stored(int(std::lround(std::min(source->naturalSize.width, 16384.0))),
                     int(std::lround(std::min(source->naturalSize.height, 16384.0))));
        // A quarter turn shows the stored width as the height.
        const AffineTransform& turn = track->preferredTransform;
        bool quarterTurned = std::abs(turn.b) > std::abs(turn.a);
        QSize shown = fittedPictureSize(quarterTurned ? stored.transposed() : stored, area_);
        sizes[track->trackID()] = quarterTurned ? shown.transposed() : shown;
    }
    return sizes;
}

} // namespace Platform
