#include "Platform/media/composition/VideoFrameSource.h"

#include "Platform/foundation/PlatformLog.h"
#include "Platform/media/decoding/VideoTrackDecoder.h"
#include "Platform/media/libav/MediaError.h"

#include <map>

namespace Platform {

struct VideoFrameSource::Impl {
    Composition composition;
    VideoTrackDecoder::Pictures pictures = VideoTrackDecoder::Pictures::bgra;
    VideoTrackDecoder::Reach reach = VideoTrackDecoder::Reach::decodingThrough;
    // One decoder per source track the composition plays; a source that failed to open stays null.
    std::map<std::pair<std::filesystem::path, int>, std::unique_ptr<VideoTrackDecoder>> decoders;

    VideoTrackDecoder* decoderFor(const CompositionSegment& segment) {
        const AssetTrack* track = segment.asset->track(segment.sourceTrackID);
        if (!track) return nullptr;
        auto key = std::make_pair(segment.asset->path(), track->streamIndex);
        auto found = decoders.find(key);
        if (found == decoders.end()) {
            std::unique_ptr<VideoTrackDecoder> decoder;
            try {
                decoder = std::make_unique<VideoTrackDecoder>(segment.asset->path(), track->streamIndex,
                                                              track->nominalFrameRate, pictures, reach);
            } catch (const MediaError& error) {
                // Remembered as unreadable, so said once per source rather than at every frame.
                qCWarning(platformLog, "%s shows no picture: %s", segment.asset->path().c_str(), error.what());
            }
            found = decoders.emplace(key, std::move(decoder)).first;
        }
        return found->second.get();
    }
};

VideoFrameSource::VideoFrameSource(Composition composition, VideoTrackDecoder::Pictures pictures,
                                   VideoTrackDecoder::Reach reach)
    : impl_(std::make_unique<Impl>()) {
    impl_->composition = std::move(composition);
    impl_->pictures = pictures;
    impl_->reach = reach;
}

VideoFrameSource::~VideoFrameSource() = default;

std::vector<VideoFrameSource::Frame> VideoFrameSource::framesAt(MediaTime time, const DrawnSizes& drawnSizes,
                                                                int yuvTrackID, VideoTrackDecoder::Pictures yuvForm,
                                                                const std::stop_token& stop) {
    std::vector<Frame> frames;
    double seconds = time.seconds();
    for (const CompositionTrack& track : impl_->composition.tracks()) {
        if (track.kind() != AssetTrack::Kind::video) continue;
        const CompositionSegment* segment = track.segment(time);
        if (!segment || segment->isEmpty()) continue;
        VideoTrackDecoder* decoder = impl_->decoderFor(*segment);
        if (!decoder) continue;
        auto drawn = drawnSizes.find(track.trackID());
        QSize drawnSize = drawn == drawnSizes.end() ? QSize() : drawn->second;
        auto form = track.trackID() == yuvTrackID ? yuvForm : VideoTrackDecoder::Pictures::bgra;
        if (auto picture = decoder->frameAt(segment->sourceSeconds(seconds), drawnSize, form, stop))
            frames.push_back({track.trackID(), std::move(picture->image), std::move(picture->yuv),
                              std::move(picture->decoded), picture->seconds, picture->storedSize});
    }
    return frames;
}

const Composition& VideoFrameSource::composition() const { return impl_->composition; }

} // namespace Platform

namespace Platform {

VideoFrameSource::Statistics VideoFrameSource::statistics() const {
    Statistics total;
    for (const auto& [key, decoder] : impl_->decoders) {
        if (!decoder) continue;
        total.packetsDecoded += decoder->packetsDecoded();
        total.seeks += decoder->seeks();
    }
    return total;
}

} // namespace Platform
