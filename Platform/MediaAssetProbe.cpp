#include "Platform/MediaAssetProbe.h"

#include "Platform/MediaInputFile.h"

#include <algorithm>

namespace Platform {
namespace {

MediaTrackInfo::Kind kindOf(AVMediaType type) {
    switch (type) {
    case AVMEDIA_TYPE_VIDEO:
        return MediaTrackInfo::Kind::video;
    case AVMEDIA_TYPE_AUDIO:
        return MediaTrackInfo::Kind::audio;
    default:
        return MediaTrackInfo::Kind::other;
    }
}

MediaTrackInfo describe(const AVStream& stream) {
    MediaTrackInfo track;
    track.kind = kindOf(stream.codecpar->codec_type);
    track.streamIndex = stream.index;
    if (track.kind != MediaTrackInfo::Kind::video) return track;
    track.storedWidth = stream.codecpar->width;
    track.storedHeight = stream.codecpar->height;
    track.rotationDegrees = uprightTurn(stream).rotationDegrees;
    track.mirrored = uprightTurn(stream).mirrored();
    return track;
}

// A packet the demuxer could only read in part (the file ends inside it) never reached the disk whole, and a
// packet marked for discarding lies outside the movie's edit.
bool counts(const AVPacket& packet) {
    return !(packet.flags & (AV_PKT_FLAG_CORRUPT | AV_PKT_FLAG_DISCARD)) && packet.size > 0;
}

void measure(const AVPacket& packet, const AVStream& stream, MediaTrackInfo& track) {
    int64_t start = packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts;
    if (start == AV_NOPTS_VALUE) return;
    double seconds = double(start) * av_q2d(stream.time_base);
    double end = double(start + std::max<int64_t>(packet.duration, 0)) * av_q2d(stream.time_base);
    track.firstStart = track.firstStart ? std::min(*track.firstStart, seconds) : seconds;
    track.lastEnd = track.lastEnd ? std::max(*track.lastEnd, end) : end;
}

// Reads until the end of the data or the first read error: a file cut off by a crash ends in one.
void measurePackets(AVFormatContext& context, std::vector<MediaTrackInfo>& tracks) {
    Packet packet = makePacket();
    while (av_read_frame(&context, packet.get()) >= 0) {
        unsigned index = unsigned(packet->stream_index);
        if (index < tracks.size() && counts(*packet)) measure(*packet, *context.streams[index], tracks[index]);
        av_packet_unref(packet.get());
    }
}

std::optional<double> spanOf(const std::vector<MediaTrackInfo>& tracks) {
    std::optional<double> first, last;
    for (const MediaTrackInfo& track : tracks) {
        if (!track.firstStart) continue;
        first = first ? std::min(*first, *track.firstStart) : *track.firstStart;
        last = last ? std::max(*last, *track.lastEnd) : *track.lastEnd;
    }
    return first ? *last - *first : 0.0;
}

} // namespace

std::optional<double> MediaTrackInfo::duration() const {
    if (!firstStart || !lastEnd) return std::nullopt;
    return *lastEnd - *firstStart;
}

int MediaAssetInfo::videoTrackCount() const {
    return int(std::count_if(tracks.begin(), tracks.end(),
                             [](const MediaTrackInfo& track) { return track.kind == MediaTrackInfo::Kind::video; }));
}

const MediaTrackInfo* MediaAssetInfo::firstVideoTrack() const {
    auto it = std::find_if(tracks.begin(), tracks.end(),
                           [](const MediaTrackInfo& track) { return track.kind == MediaTrackInfo::Kind::video; });
    return it == tracks.end() ? nullptr : &*it;
}

MediaAssetInfo probeMediaAsset(const std::filesystem::path& path, MediaTiming timing) {
    InputFormatContext context = openMediaInput(path);
    MediaAssetInfo info;
    for (unsigned i = 0; i < context->nb_streams; ++i) info.tracks.push_back(describe(*context->streams[i]));
    if (timing == MediaTiming::fromPackets) {
        measurePackets(*context, info.tracks);
        info.duration = spanOf(info.tracks);
    }
    return info;
}

} // namespace Platform
