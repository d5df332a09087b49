#include "Platform/media/decoding/MediaProbe.h"

#include "Platform/media/libav/DisplayMatrix.h"
#include "Platform/media/libav/InputFormatContext.h"
#include "Platform/media/libav/LibavOwners.h"

extern "C" {
#include <libavcodec/packet.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cmath>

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
    UprightTurn turn = uprightTurn(stream);
    track.rotationDegrees = turn.rotationDegrees;
    track.mirrored = turn.mirrored();
    return track;
}

// A packet the demuxer could read only in part (the file ends inside it) never reached the disk whole, and the
// packets the container's edit list cuts away (an encoder's priming samples) are not part of the movie.
bool counts(const AVPacket& packet) {
    return packet.size > 0 && !(packet.flags & (AV_PKT_FLAG_CORRUPT | AV_PKT_FLAG_DISCARD));
}

void extend(MediaTrackInfo& track, const AVPacket& packet, const AVStream& stream) {
    int64_t timestamp = packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts;
    if (timestamp == AV_NOPTS_VALUE) return;
    double timeBase = av_q2d(stream.time_base);
    double start = double(timestamp) * timeBase;
    double end = double(timestamp + std::max<int64_t>(packet.duration, 0)) * timeBase;
    track.firstStart = track.firstStart ? std::min(*track.firstStart, start) : start;
    track.lastEnd = track.lastEnd ? std::max(*track.lastEnd, end) : end;
}

// A read error past the first packets is what a cut-off file looks like: what was read so far counts.
void measurePackets(InputFormatContext& input, std::vector<MediaTrackInfo>& tracks) {
    PacketPtr packet = allocatePacket();
    while (av_read_frame(input.get(), packet.get()) >= 0) {
        unsigned index = unsigned(packet->stream_index);
        if (index < tracks.size() && counts(*packet)) extend(tracks[index], *packet, *input->streams[index]);
        av_packet_unref(packet.get());
    }
}

// The span over every track, or nullopt when no track holds a timed packet.
std::optional<double> spanOf(const std::vector<MediaTrackInfo>& tracks) {
    std::optional<double> first, last;
    for (const MediaTrackInfo& track : tracks) {
        if (!track.firstStart) continue;
        first = first ? std::min(*first, *track.firstStart) : *track.firstStart;
        last = last ? std::max(*last, *track.lastEnd) : *track.lastEnd;
    }
    if (!first) return std::nullopt;
    double seconds = *last - *first;
    if (!std::isfinite(seconds)) return std::nullopt;
    return std::max(seconds, 0.0);
}

MediaAssetInfo probe(const std::filesystem::path& path, MediaTiming timing) {
    InputFormatContext input = InputFormatContext::open(path);
    MediaAssetInfo info;
    for (unsigned i = 0; i < input->nb_streams; ++i) info.tracks.push_back(describe(*input->streams[i]));
    if (timing == MediaTiming::fromPackets) {
        measurePackets(input, info.tracks);
        info.duration = spanOf(info.tracks).value_or(0.0);
    }
    return info;
}

} // namespace

std::optional<double> probeDurationSeconds(const std::filesystem::path& path) {
    auto info = probeMediaAsset(path, MediaTiming::fromPackets);
    if (!info) return std::nullopt;
    return spanOf(info->tracks);
}

std::optional<MediaAssetInfo> probeMediaAsset(const std::filesystem::path& path, MediaTiming timing) {
    try {
        return probe(path, timing);
    } catch (...) {
        return std::nullopt;
    }
}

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

} // namespace Platform
