#include "Platform/media/composition/Asset.h"

#include "Platform/media/decoding/MediaProbe.h"
#include "Platform/media/libav/DisplayMatrix.h"
#include "Platform/media/libav/InputFormatContext.h"
#include "Platform/media/libav/Libav.h"
#include "Platform/media/pictures/FrameSizeLimit.h"
#include "Platform/media/pictures/PictureTooLarge.h"

#include <sys/stat.h>

#include <map>
#include <mutex>
#include <tuple>

namespace Platform {
namespace {

namespace fs = std::filesystem;

// A file is the same file while its identity and last change stay; a replaced or rewritten file is read again.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modifiedNs = 0;

    bool operator==(const FileStamp&) const = default;
};

std::optional<FileStamp> stampOf(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return FileStamp{info.st_dev, info.st_ino, info.st_size,
                     std::int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

struct CacheEntry {
    FileStamp stamp;
    std::weak_ptr<const Asset> asset;
};

std::mutex cacheMutex;
std::map<fs::path, CacheEntry> cache;

// A stream time as a media time, kept exact where the time base allows.
MediaTime mediaTime(std::int64_t value, AVRational base) {
    if (base.num == 1 && base.den > 0) return MediaTime(value, base.den);
    return MediaTime(av_rescale_q(value, base, AVRational{1, 1'000'000}), 1'000'000);
}

AffineTransform preferredTransform(const AVStream& stream, Size stored) {
    UprightTurn turn = uprightTurn(stream);
    AffineTransform transform{double(turn.m11), double(turn.m12), double(turn.m21), double(turn.m22), 0, 0};
    Rect turned = transform.apply(Rect{0, 0, stored.width, stored.height});
    transform.tx = -turned.x;
    transform.ty = -turned.y;
    return transform;
}

double rateOf(AVRational rate) { return rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0; }

// Above any real frame rate the base rate is the stream's time base: nothing better was found, and the average says
// more.
constexpr double highestNominalRate = 1000;

// The rate the frames are spaced at, which the library finds from their times: a variable-rate take keeps its
// recorded rate however long its screen stood still.
double nominalFrameRate(const AVStream& stream) {
    double base = rateOf(stream.r_frame_rate);
    return base > 0 && base <= highestNominalRate ? base : rateOf(stream.avg_frame_rate);
}

// The header's range of a stream; nullopt when it states no length.
std::optional<MediaTimeRange> headerRange(const AVFormatContext& format, const AVStream& stream) {
    MediaTime start =
        stream.start_time != AV_NOPTS_VALUE ? mediaTime(stream.start_time, stream.time_base) : MediaTime::zero();
    if (stream.duration != AV_NOPTS_VALUE && stream.duration > 0)
        return MediaTimeRange{start, mediaTime(stream.duration, stream.time_base)};
    if (format.duration != AV_NOPTS_VALUE && format.duration > 0) {
        MediaTime end = mediaTime(format.duration, AV_TIME_BASE_Q);
        if (format.start_time != AV_NOPTS_VALUE) end += mediaTime(format.start_time, AV_TIME_BASE_Q);
        if (end > start) return MediaTimeRange::fromTo(start, end);
    }
    return std::nullopt;
}

MediaTimeRange rangeFromPackets(const fs::path& path, int streamIndex) {
    auto probed = probeMediaAsset(path, MediaTiming::fromPackets);
    if (probed)
        for (const MediaTrackInfo& info : probed->tracks)
            if (info.streamIndex == streamIndex && info.firstStart && info.lastEnd)
                return MediaTimeRange::fromTo(MediaTime::makeWithSeconds(*info.firstStart, 1'000'000),
                                              MediaTime::makeWithSeconds(*info.lastEnd, 1'000'000));
    return {};
}

std::optional<AssetTrack> describe(const AVFormatContext& format, const AVStream& stream, int indexOfKind) {
    const AVCodecParameters& codec = *stream.codecpar;
    AssetTrack track;
    track.trackID = stream.index + 1;
    track.streamIndex = stream.index;
    track.indexOfKind = indexOfKind;
    track.isDecodable = avcodec_find_decoder(codec.codec_id) != nullptr;
    if (codec.codec_type == AVMEDIA_TYPE_VIDEO) {
        track.kind = AssetTrack::Kind::video;
        track.naturalSize = {double(codec.width), double(codec.height)};
        track.preferredTransform = preferredTransform(stream, track.naturalSize);
        track.nominalFrameRate = nominalFrameRate(stream);
        track.averageFrameRate = rateOf(stream.avg_frame_rate);
        if (!(track.averageFrameRate > 0)) track.averageFrameRate = track.nominalFrameRate;
        track.isDecodable = track.isDecodable && codec.width > 0 && codec.height > 0;
    } else {
        track.kind = AssetTrack::Kind::audio;
        track.channelCount = codec.ch_layout.nb_channels;
        track.sampleRate = codec.sample_rate;
        track.isDecodable = track.isDecodable && codec.sample_rate > 0 && track.channelCount > 0;
    }
    if (auto range = headerRange(format, stream)) track.timeRange = *range;
    return track;
}

// Where the samples a file holds whole end: an index written up front goes on promising the samples that a file cut
// off behind it lost. Nullopt when every indexed sample is there (or nothing is indexed, as in a fragmented movie,
// whose fragments are read as they come).
std::optional<MediaTime> completeSamplesEnd(AVStream& stream, std::int64_t fileSize) {
    int count = avformat_index_get_entries_count(&stream);
    auto lost = [&](int index) {
        const AVIndexEntry* entry = avformat_index_get_entry(&stream, index);
        return entry && entry->pos + entry->size > fileSize;
    };
    int first = count;
    while (first > 0 && lost(first - 1)) --first;
    if (first == count) return std::nullopt;
    return mediaTime(avformat_index_get_entry(&stream, first)->timestamp, stream.time_base);
}

// The time range as readers see it: a picture from the file's start, and only what the file holds whole.
void settleRange(AssetTrack& track, std::optional<MediaTime> completeEnd) {
    MediaTimeRange& range = track.timeRange;
    if (!range.isValid()) return;
    if (completeEnd) range = MediaTimeRange::fromTo(range.start, max(range.start, min(range.end(), *completeEnd)));
    if (track.kind == AssetTrack::Kind::video && range.start > MediaTime::zero())
        range = MediaTimeRange::fromTo(MediaTime::zero(), range.end());
}

bool isPicture(const AVStream& stream) {
    return stream.codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(stream.disposition & AV_DISPOSITION_ATTACHED_PIC);
}

// Throws PictureTooLarge for a track whose picture is larger than FrameSizeLimit takes. Reading the streams measured
// each picture by its codec's own headers, the one it had to decode for that included, unless the library refused to
// make it for the limit: such a track is left without a size, and the probe, which makes no picture, tells it.
void requirePicturesWithinLimit(const fs::path& path, const AVFormatContext& format) {
    std::optional<std::optional<MediaAssetInfo>> probed;
    for (unsigned i = 0; i < format.nb_streams; ++i) {
        const AVStream& stream = *format.streams[i];
        if (!isPicture(stream)) continue;
        int width = stream.codecpar->width, height = stream.codecpar->height;
        if (width <= 0 || height <= 0) {
            if (!probed) probed = probeMediaAsset(path, MediaTiming::none);
            const MediaTrackInfo* track = *probed && i < (*probed)->tracks.size() ? &(*probed)->tracks[i] : nullptr;
            if (!track) continue;
            width = track->storedWidth;
            height = track->storedHeight;
        }
        if (!FrameSizeLimit::admits(width, height)) throw PictureTooLarge(path, width, height);
    }
}

std::shared_ptr<const Asset> read(const fs::path& path) {
    InputFormatContext input = InputFormatContext::open(path);
    input.readStreamInfo(FrameSizeLimit::decoderPixels);
    requirePicturesWithinLimit(path, *input.get());
    std::vector<AssetTrack> tracks;
    int videos = 0, audios = 0;
    bool unmeasured = false;
    std::int64_t fileSize = input->pb ? avio_size(input->pb) : -1;
    std::vector<std::optional<MediaTime>> completeEnds;
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        AVStream& stream = *input->streams[i];
        bool audio = stream.codecpar->codec_type == AVMEDIA_TYPE_AUDIO;
        if (!audio && !isPicture(stream)) continue;
        auto track = describe(*input.get(), stream, audio ? audios++ : videos++);
        unmeasured = unmeasured || track->timeRange.isEmpty();
        tracks.push_back(*track);
        completeEnds.push_back(fileSize > 0 ? completeSamplesEnd(stream, fileSize) : std::nullopt);
    }
    // Only files whose header states no lengths (raw streams, some cut-off movies) are read through.
    if (unmeasured)
        for (AssetTrack& track : tracks)
            if (track.timeRange.isEmpty()) track.timeRange = rangeFromPackets(path, track.streamIndex);
    for (std::size_t i = 0; i < tracks.size(); ++i) settleRange(tracks[i], completeEnds[i]);
    return std::make_shared<const Asset>(path, std::move(tracks));
}

} // namespace

Size AssetTrack::displaySize() const {
    Rect turned = preferredTransform.apply(Rect{0, 0, naturalSize.width, naturalSize.height});
    return {turned.width, turned.height};
}

std::shared_ptr<const Asset> Asset::open(const fs::path& path) {
    std::error_code ignored;
    fs::path key = fs::absolute(path, ignored).lexically_normal();
    auto stamp = stampOf(key);
    if (stamp) {
        std::lock_guard lock(cacheMutex);
        auto found = cache.find(key);
        if (found != cache.end() && found->second.stamp == *stamp)
            if (auto asset = found->second.asset.lock()) return asset;
    }
    auto asset = read(path);
    if (stamp) {
        std::lock_guard lock(cacheMutex);
        std::erase_if(cache, [](const auto& entry) { return entry.second.asset.expired(); });
        cache[key] = {*stamp, asset};
    }
    return asset;
}

std::vector<AssetTrack> Asset::tracks(AssetTrack::Kind kind) const {
    std::vector<AssetTrack> result;
    for (const AssetTrack& track : tracks_)
        if (track.kind == kind) result.push_back(track);
    return result;
}

const AssetTrack* Asset::firstTrack(AssetTrack::Kind kind) const {
    for (const AssetTrack& track : tracks_)
        if (track.kind == kind) return &track;
    return nullptr;
}

const AssetTrack* Asset::track(int trackID) const {
    for (const AssetTrack& track : tracks_)
        if (track.trackID == trackID) return &track;
    return nullptr;
}

MediaTime Asset::duration() const {
    MediaTime end = MediaTime::zero();
    for (const AssetTrack& track : tracks_)
        if (track.timeRange.isValid()) end = max(end, track.timeRange.end());
    return end;
}

bool Asset::isPlayable() const {
    return std::any_of(tracks_.begin(), tracks_.end(), [](const AssetTrack& track) { return track.isDecodable; });
}

} // namespace Platform
