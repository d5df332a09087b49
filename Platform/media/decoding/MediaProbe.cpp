#include "Platform/media/decoding/MediaProbe.h"

#include "Platform/media/decoding/DecoderPictureLimit.h"
#include "Platform/media/libav/DisplayMatrix.h"
#include "Platform/media/libav/InputFormatContext.h"
#include "Platform/media/libav/LibavOwners.h"
#include "Platform/media/pictures/FrameSizeLimit.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/packet.h>
#include <libavformat/avformat.h>
}

#include <QSize>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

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

// What the codec's own headers say of a video track's picture, from the track's first packets: a decoder makes
// pictures of that size whatever the container's header claims. The codec's parser reads it where it tells a size
// (H.264, HEVC, AV1, MPEG-1, 2 and 4) and decodes nothing; elsewhere (VP9, Motion JPEG, a PNG cover) the codec's
// decoder reads it, stopping where it would make the picture (see DecoderPictureLimit), so that no picture is made
// however large it is. It reads until it knows the size or has taken a key frame, whose headers a decoder starts
// from.
class CodecPicture {
public:
    explicit CodecPicture(const AVStream& stream)
        : parameters_(*stream.codecpar), parser_(av_parser_init(stream.codecpar->codec_id)) {
        context_.reset(avcodec_alloc_context3(nullptr));
        if (!parser_ || !context_ || avcodec_parameters_to_context(context_.get(), stream.codecpar) < 0) {
            parser_.reset();
            return;
        }
        // Some parsers (MPEG-4 Part 2) write the size into the context: only what they write there counts.
        context_->width = context_->height = 0;
        parser_->flags |= PARSER_FLAG_COMPLETE_FRAMES;
    }

    bool reading() const { return !read_; }

    void read(const AVPacket& packet) {
        if (parser_) {
            uint8_t* frame = nullptr;
            int frameSize = 0;
            av_parser_parse2(parser_.get(), context_.get(), &frame, &frameSize, packet.data, packet.size, packet.pts,
                             packet.dts, packet.pos);
        }
        if (parsedWidth() <= 0 && decoder()) decode(packet);
        read_ = width() > 0 || (packet.flags & AV_PKT_FLAG_KEY);
    }

    int width() const { return parsedWidth() > 0 ? parsedWidth() : decoded().width(); }
    int height() const { return parsedWidth() > 0 ? parsedHeight() : decoded().height(); }

private:
    int parsedWidth() const { return !parser_ ? 0 : parser_->width > 0 ? parser_->width : context_->width; }
    int parsedHeight() const { return !parser_ ? 0 : parser_->height > 0 ? parser_->height : context_->height; }
    QSize decoded() const {
        std::optional<QSize> unmade = limit_ ? limit_->unmade() : std::nullopt;
        return unmade ? *unmade : made_;
    }

    // Opened the first time the parser leaves the size untold: on one thread, so that it stops inside the call that
    // reaches the picture, and told nothing of the picture's size but what the codec's own headers say.
    AVCodecContext* decoder() {
        if (decoderTried_) return decoder_.get();
        decoderTried_ = true;
        const AVCodec* codec = avcodec_find_decoder(parameters_.codec_id);
        CodecContextPtr decoder(codec ? avcodec_alloc_context3(codec) : nullptr);
        if (!decoder || avcodec_parameters_to_context(decoder.get(), &parameters_) < 0) return nullptr;
        limit_ = std::make_unique<DecoderPictureLimit>(*decoder, DecoderPictureLimit::Pictures::refused);
        decoder->width = decoder->height = decoder->coded_width = decoder->coded_height = 0;
        decoder->thread_count = 1;
        if (avcodec_open2(decoder.get(), codec, nullptr) >= 0) decoder_ = std::move(decoder);
        return decoder_.get();
    }

    void decode(const AVPacket& packet) {
        if (avcodec_send_packet(decoder_.get(), &packet) < 0) return;
        // A decoder that makes its pictures in memory of its own (from the packet itself) tells the size by them.
        FramePtr frame = allocateFrame();
        while (avcodec_receive_frame(decoder_.get(), frame.get()) >= 0) {
            if (made_.isEmpty()) made_ = QSize(frame->width, frame->height);
            av_frame_unref(frame.get());
        }
    }

    const AVCodecParameters& parameters_;
    ParserPtr parser_;
    CodecContextPtr context_;
    bool decoderTried_ = false;
    // Declared before the decoder it watches, so that it outlives it.
    std::unique_ptr<DecoderPictureLimit> limit_;
    CodecContextPtr decoder_;
    QSize made_;
    bool read_ = false;
};

// The container's size, or the codec's where it describes a picture of more pixels, or one past the limit where the
// container's is not: the larger is what a reader may be made to decode, and a side too long is refused however few
// pixels it has.
void takeLarger(MediaTrackInfo& track, const CodecPicture& codec) {
    if (codec.width() <= 0 || codec.height() <= 0) return;
    const bool morePixels =
        std::int64_t(codec.width()) * codec.height() > std::int64_t(track.storedWidth) * track.storedHeight;
    const bool refusedOnlyThere = !FrameSizeLimit::admits(codec.width(), codec.height()) &&
                                  FrameSizeLimit::admits(track.storedWidth, track.storedHeight);
    if (!morePixels && !refusedOnlyThere) return;
    track.storedWidth = codec.width();
    track.storedHeight = codec.height();
}

// A reader of the codec's picture for each video track. When only the header is wanted, the other tracks' packets
// are skipped unread.
std::vector<std::unique_ptr<CodecPicture>>
codecPictures(InputFormatContext& input, const std::vector<MediaTrackInfo>& tracks, MediaTiming timing) {
    std::vector<std::unique_ptr<CodecPicture>> pictures(tracks.size());
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        if (tracks[i].kind == MediaTrackInfo::Kind::video)
            pictures[i] = std::make_unique<CodecPicture>(*input->streams[i]);
        else if (timing == MediaTiming::none)
            input->streams[i]->discard = AVDISCARD_ALL;
    }
    return pictures;
}

// Reads the packets: with `fromPackets` all of them, measuring every track, else only the first few of each video
// track, until its codec's picture is read. A read error past the first packets is what a cut-off file looks like:
// what was read so far counts.
void readPackets(InputFormatContext& input, std::vector<MediaTrackInfo>& tracks, MediaTiming timing) {
    auto pictures = codecPictures(input, tracks, timing);
    auto reading = [&pictures, measuring = timing == MediaTiming::fromPackets] {
        return measuring ||
               std::any_of(pictures.begin(), pictures.end(), [](const auto& p) { return p && p->reading(); });
    };
    PacketPtr packet = allocatePacket();
    while (reading() && av_read_frame(input.get(), packet.get()) >= 0) {
        unsigned index = unsigned(packet->stream_index);
        if (index < tracks.size()) {
            if (pictures[index] && pictures[index]->reading()) pictures[index]->read(*packet);
            if (timing == MediaTiming::fromPackets && counts(*packet))
                extend(tracks[index], *packet, *input->streams[index]);
        }
        av_packet_unref(packet.get());
    }
    for (std::size_t i = 0; i < tracks.size(); ++i)
        if (pictures[i]) takeLarger(tracks[i], *pictures[i]);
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
    readPackets(input, info.tracks, timing);
    if (timing == MediaTiming::fromPackets) info.duration = spanOf(info.tracks).value_or(0.0);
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

const MediaTrackInfo* MediaAssetInfo::oversizeVideoTrack() const {
    auto it = std::find_if(tracks.begin(), tracks.end(), [](const MediaTrackInfo& track) {
        return track.kind == MediaTrackInfo::Kind::video &&
               !FrameSizeLimit::admits(track.storedWidth, track.storedHeight);
    });
    return it == tracks.end() ? nullptr : &*it;
}

} // namespace Platform
