#include "Platform/media/player/PlayerItem.h"

#include "Platform/media/player/CompositionFrameProducer.h"

namespace Platform {
namespace {

constexpr int frameTimescale = 600;
const MediaTime fallbackFrameDuration{20, frameTimescale}; // 1/30 s

const CompositionSegment* firstVideoSegment(const Composition& composition) {
    for (const CompositionTrack* track : composition.tracks(AssetTrack::Kind::video))
        for (const CompositionSegment& segment : track->segments())
            if (!segment.isEmpty()) return &segment;
    return nullptr;
}

} // namespace

MediaTime PlayerItem::playableDuration() const {
    MediaTime end = duration.isNumeric() ? duration : composition.duration();
    return end.isNumeric() && end > MediaTime::zero() ? end : MediaTime::zero();
}

MediaTime PlayerItem::effectiveFrameDuration() const {
    if (frameDuration.isNumeric() && frameDuration > MediaTime::zero()) return frameDuration;
    const CompositionSegment* segment = firstVideoSegment(composition);
    const AssetTrack* track = segment ? segment->asset->track(segment->sourceTrackID) : nullptr;
    if (!track || !(track->nominalFrameRate >= 1) || !(track->nominalFrameRate <= 1000)) return fallbackFrameDuration;
    MediaTime step = MediaTime::makeWithSeconds(1.0 / track->nominalFrameRate, 90000);
    return step > MediaTime::zero() ? step : fallbackFrameDuration;
}

bool PlayerItem::hasAudio() const { return !composition.tracks(AssetTrack::Kind::audio).empty(); }

bool PlayerItem::hasVideo() const { return bool(videoFrames) || !composition.tracks(AssetTrack::Kind::video).empty(); }

std::unique_ptr<PlayerFrameProducer> PlayerItem::makeFrameProducer() const {
    if (videoFrames) return videoFrames();
    return std::make_unique<CompositionFrameProducer>(composition);
}

} // namespace Platform
