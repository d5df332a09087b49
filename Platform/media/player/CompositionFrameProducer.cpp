#include "Platform/media/player/CompositionFrameProducer.h"

#include <QTransform>

namespace Platform {

QImage CompositionFrameProducer::frameAt(MediaTime outputTime, const std::stop_token& stop) {
    std::vector<VideoFrameSource::Frame> frames =
        source_.framesAt(outputTime, {}, 0, VideoTrackDecoder::Pictures::yuvWherePossible, stop);
    if (frames.empty()) return {};
    const CompositionTrack* track = source_.composition().track(frames.front().trackID);
    AffineTransform turn = track ? track->preferredTransform : AffineTransform::identity();
    if (turn == AffineTransform::identity()) return std::move(frames.front().image);
    // Only the turn matters here: QImage::transformed moves the result back to the origin by itself.
    return frames.front().image.transformed(QTransform(turn.a, turn.b, turn.c, turn.d, 0, 0));
}

} // namespace Platform
