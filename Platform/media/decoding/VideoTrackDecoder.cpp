#include "Platform/media/decoding/VideoTrackDecoder.h"

#include "Platform/foundation/PlatformLog.h"
#include "Platform/media/decoding/DecoderPictureLimit.h"
#include "Platform/media/decoding/DecodingStopped.h"
#include "Platform/media/libav/InputFormatContext.h"
#include "Platform/media/libav/Libav.h"
#include "Platform/media/pictures/PicturePool.h"
#include "Platform/media/pictures/YuvPicturePool.h"

#include <QThread>

#include <algorithm>
#include <cmath>

namespace Platform {
namespace {

// A frame time computed from an output time on a 600 timescale can land a hair before the frame it means.
constexpr double outputTimeSlack = 1e-4;
// A recorder stamps each frame when its capture timer fired, a few milliseconds off the beat of its nominal rate
// either way: a frame this part of a nominal frame late still shows at its beat, so that a take exported at its own
// rate keeps every frame in its own place rather than losing the late ones.
constexpr double lateFrameFraction = 0.25;
// Decoding forward through up to this much is cheaper than a seek, which restarts at a key frame.
constexpr double forwardReach = 2.0;
// A seek costs about as much as decoding a few frames (the decoder's threads fill again, and with reordered frames
// a few more are decoded before the first comes out): it is worth it to a viewer only when it spares this much.
constexpr double leastKeyFrameGain = 0.5;
// Decoding forward to a time, a frame that no other frame refers to is not decoded at all when it shows this long
// before that time: a later frame shows then. Generous, for frames that come irregularly.
constexpr double unshownReach = 0.25;
// Beyond any real time line; keeps a seek target inside 64 bits.
constexpr double latestVideoSeconds = 1e9;

// Each of the decoder's frame threads holds a picture or two: a large picture decodes on fewer of them, so that their
// pictures stay within this (an 8K one on two threads).
constexpr double decodingBytes = 256 << 20;
// Four threads decode a 4K screen faster than it plays; more only hold more pictures, and take processors from
// the encoder of an export.
constexpr int mostDecodingThreads = 4;

// Frame threads beyond one more than the processors this process may use only wait their turn, each holding
// pictures.
int threadsForProcessors(int most) { return std::clamp(QThread::idealThreadCount() + 1, 1, most); }

int decodingThreads(const AVCodecParameters& codec) {
    const int most = threadsForProcessors(mostDecodingThreads);
    double pictureBytes = 1.5 * codec.width * codec.height;
    if (!(pictureBytes > 0)) return most;
    return std::clamp(int(decodingBytes / pictureBytes) / 2, 1, most);
}

// Converted pictures kept idle for the next frames: the few a walk through the frames holds at once, as many as
// fit in this (four 1080p ones, one 4K one).
constexpr std::size_t keptPictureBytes = 36 << 20;

// Small frames convert on one thread; a slice thread per quarter of a 1080p frame, at most four, and no more than
// there are processors to run them.
int conversionThreads(const AVFrame& frame) {
    return std::clamp(int(std::int64_t(frame.width) * frame.height / 500000), 1,
                      std::clamp(QThread::idealThreadCount(), 1, 4));
}

} // namespace

struct VideoTrackDecoder::Impl {
    std::filesystem::path path;
    std::unique_ptr<InputFormatContext> input;
    int streamIndex;
    double timeBase;
    // Declared before the decoder it watches, so that it outlives it.
    std::unique_ptr<DecoderPictureLimit> limit;
    CodecContextPtr decoder;
    ScalerPtr scaler;
    int scalerWidth = 0, scalerHeight = 0, scalerFormat = -1, scalerTargetFormat = -1;
    QSize scalerTarget;
    PacketPtr packet = allocatePacket();
    FramePtr current;  // the latest frame at or before the last time asked for
    FramePtr upcoming; // the frame after it; its time is past the last time asked for
    double currentTime = 0, upcomingTime = 0;
    PicturePool picturePool{1};
    QImage currentImage;   // `current` converted, once it was asked for, at the size asked for
    YuvPicture currentYuv; // `current` in YUV, once it was asked for: shared as it is, or scaled to the size asked for
    YuvPicturePool yuvPool;
    Pictures pictures;
    Reach reach;
    // Frames showing before this (source seconds) are passed over on the way to a later one.
    double unshownBefore = -latestVideoSeconds;
    // The time the walk goes to (with its slack); since the last seek, the latest time of a packet sent to be decoded
    // whatever it is, and the latest time a walk went to when it let the decoder pass a frame over.
    double walkTo = -latestVideoSeconds, latestDecoded = -latestVideoSeconds, passedOverFor = -latestVideoSeconds;
    // A walk was stopped after frames were passed over on the way to this time: a frame before it may be missing.
    double stoppedFor = -latestVideoSeconds;
    bool ended = false;
    // `upcoming` is the first frame since a seek: no frame before it was decoded since (a walk stopped there).
    bool justSeeked = false;
    std::int64_t packets = 0, seekCount = 0;

    double slack = outputTimeSlack;

    Impl(const std::filesystem::path& file, int stream, double nominalFrameRate, Pictures wanted, Reach reaching)
        : path(file), streamIndex(stream), pictures(wanted), reach(reaching) {
        if (std::isfinite(nominalFrameRate) && nominalFrameRate > 0)
            slack = std::max(outputTimeSlack, lateFrameFraction / nominalFrameRate);
        open();
    }

    void open() {
        input = std::make_unique<InputFormatContext>(InputFormatContext::open(path));
        if (streamIndex < 0 || unsigned(streamIndex) >= (*input)->nb_streams)
            throw MediaError("find video track", path.string());
        for (unsigned i = 0; i < (*input)->nb_streams; ++i)
            if (int(i) != streamIndex) (*input)->streams[i]->discard = AVDISCARD_ALL;
        const AVStream& s = *(*input)->streams[streamIndex];
        timeBase = av_q2d(s.time_base);
        const AVCodec* codec = avcodec_find_decoder(s.codecpar->codec_id);
        if (!codec) throw MediaError("find a video decoder", path.string());
        decoder.reset(libav::checkAllocated(avcodec_alloc_context3(codec), "open the video decoder"));
        limit = std::make_unique<DecoderPictureLimit>(*decoder);
        libav::checkCall("open the video decoder",
                         [&] { return avcodec_parameters_to_context(decoder.get(), s.codecpar); });
        decoder->pkt_timebase = s.time_base;
        decoder->thread_count = decodingThreads(*s.codecpar);
        try {
            libav::checkCall("open the video decoder", [&] { return avcodec_open2(decoder.get(), codec, nullptr); });
        } catch (const MediaError&) {
            // A header that states a picture past the limit is refused as the picture itself would be.
            limit->check(path);
            throw;
        }
    }

    double timeOf(const AVFrame& frame) const {
        std::int64_t stamp = frame.best_effort_timestamp != AV_NOPTS_VALUE ? frame.best_effort_timestamp : frame.pts;
        return stamp == AV_NOPTS_VALUE ? currentTime : double(stamp) * timeBase;
    }

    // The next decoded frame in presentation order; null at the end of the track. Throws PictureTooLarge, without
    // converting anything, as soon as the decoder meets a picture past the limit: decoding it on would only show it.
    FramePtr nextFrame() {
        FramePtr frame = allocateFrame();
        while (!ended) {
            limit->check(path);
            int status = avcodec_receive_frame(decoder.get(), frame.get());
            if (status >= 0) return shown(std::move(frame));
            if (status == AVERROR_EOF) break;
            if (status != AVERROR(EAGAIN)) break; // the decoder cannot go on
            if (av_read_frame(input->get(), packet.get()) < 0) {
                avcodec_send_packet(decoder.get(), nullptr);
                ended = true;
                if (avcodec_receive_frame(decoder.get(), frame.get()) >= 0) return shown(std::move(frame));
                break;
            }
            if (packet->stream_index == streamIndex) {
                ++packets;
                // A frame passed over that no other frame refers to need not be decoded: on the way to a time
                // far from a key frame, that spares a good part of the frames between (in a movie that has them).
                // So is one that a frame already on its way to being decoded follows before that time.
                bool timed = packet->pts != AV_NOPTS_VALUE;
                double time = timed ? double(packet->pts) * timeBase : 0;
                bool unshown = timed && (time < unshownBefore || (time < latestDecoded && latestDecoded <= walkTo));
                decoder->skip_frame = unshown ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
                if (unshown) passedOverFor = std::max(passedOverFor, walkTo);
                if (timed && !unshown) latestDecoded = std::max(latestDecoded, time);
                avcodec_send_packet(decoder.get(), packet.get());
            }
            av_packet_unref(packet.get());
        }
        // Frames still held by a drained decoder.
        if (ended && avcodec_receive_frame(decoder.get(), frame.get()) >= 0) return shown(std::move(frame));
        limit->check(path);
        return nullptr;
    }

    // A decoded frame, once the limit takes it.
    FramePtr shown(FramePtr frame) const {
        limit->check(*frame, path);
        return frame;
    }

    void seek(double seconds) {
        ++seekCount;
        avcodec_flush_buffers(decoder.get());
        current.reset();
        upcoming.reset();
        currentImage = QImage();
        currentYuv = YuvPicture();
        ended = false;
        justSeeked = true;
        latestDecoded = passedOverFor = stoppedFor = -latestVideoSeconds;
        double from = std::isfinite(seconds) ? std::clamp(seconds, 0.0, latestVideoSeconds) : 0.0;
        auto target = std::int64_t(std::floor(from / timeBase));
        if (av_seek_frame(input->get(), streamIndex, target, AVSEEK_FLAG_BACKWARD) >= 0) return;
        // A movie that cannot seek is read again from its start; failing that, it simply shows nothing more.
        try {
            open();
        } catch (const MediaError& error) {
            qCWarning(platformLog, "%s shows nothing more after a failed seek: %s", path.c_str(), error.what());
            ended = true;
        }
    }

    // The time of the latest key frame at or before `seconds` that the file's index knows of (when it is decoded, a
    // little before it shows in a movie with reordered frames); none when it knows none.
    std::optional<double> keyFrameBefore(double seconds) const {
        AVStream* stream = (*input)->streams[streamIndex];
        auto target = std::int64_t(std::floor(std::clamp(seconds, 0.0, latestVideoSeconds) / timeBase));
        int index = av_index_search_timestamp(stream, target, AVSEEK_FLAG_BACKWARD);
        const AVIndexEntry* entry = index < 0 ? nullptr : avformat_index_get_entry(stream, index);
        if (!entry || !(entry->flags & AVINDEX_KEYFRAME) || entry->timestamp == AV_NOPTS_VALUE) return std::nullopt;
        return double(entry->timestamp) * timeBase;
    }

    // Ahead within reach of decoding through, past a key frame far enough ahead of the decoder to seek to it.
    bool keyFrameWorthASeek(double seconds) const {
        if (reach != Reach::seekingToKeyFrames || !upcoming || !(seconds > upcomingTime + leastKeyFrameGain))
            return false;
        std::optional<double> key = keyFrameBefore(seconds + slack);
        return key && *key > upcomingTime + leastKeyFrameGain;
    }

    void advance() {
        justSeeked = false;
        current = std::move(upcoming);
        currentTime = upcomingTime;
        currentImage = QImage();
        currentYuv = YuvPicture();
        upcoming = nextFrame();
        if (upcoming) upcomingTime = timeOf(*upcoming);
    }

    std::optional<Picture> frameAt(double seconds, QSize drawnSize, Pictures form, const std::stop_token& stop) {
        if (!current && !upcoming && !ended) {
            upcoming = nextFrame();
            if (upcoming) upcomingTime = timeOf(*upcoming);
        }
        unshownBefore = seconds - unshownReach;
        walkTo = seconds + slack;
        bool back = current ? seconds + slack < currentTime : justSeeked && upcoming && seconds + slack < upcomingTime;
        // Frames passed over for a later time may be the one this time shows: only a seek brings them back.
        back = back || walkTo < stoppedFor;
        stoppedFor = -latestVideoSeconds;
        bool farAhead = upcoming && seconds > upcomingTime + forwardReach;
        if (back || farAhead || keyFrameWorthASeek(seconds)) {
            seek(seconds);
            upcoming = nextFrame();
            if (upcoming) upcomingTime = timeOf(*upcoming);
        }
        while (upcoming && upcomingTime <= seconds + slack) {
            // Between two frames the decoder is where a later walk may start from: one to this time or later as it is,
            // one to an earlier time after a seek when frames were passed over for this one.
            if (stop.stop_requested()) {
                stoppedFor = passedOverFor;
                throw DecodingStopped();
            }
            advance();
        }
        // Before the first frame: the first frame.
        if (!current && upcoming) advance();
        if (!current) return std::nullopt;
        QSize stored(current->width, current->height);
        QSize size = pictureSize(stored, drawnSize);
        // A YUV picture is drawn as it comes, so it comes at the drawn size, larger than stored too.
        QSize yuvSize = drawnSize.width() > 0 && drawnSize.height() > 0 ? drawnSize : stored;
        if (form == Pictures::decodedWherePossible)
            if (DecodedPicture decoded = DecodedPicture::sharing(*current); !decoded.isNull())
                return Picture{QImage(), {}, std::move(decoded), currentTime, stored};
        if (pictures == Pictures::yuvWherePossible || form == Pictures::yuvWherePossible)
            if (YuvPicture yuv = yuvPicture(yuvSize); !yuv.isNull())
                return Picture{QImage(), yuv, {}, currentTime, stored};
        if (currentImage.isNull() || currentImage.size() != size) currentImage = convert(*current, size);
        return Picture{currentImage, {}, {}, currentTime, stored};
    }

    // `current` in YUV at `size`; null when its colours are not those a YUV picture holds.
    YuvPicture yuvPicture(QSize size) {
        if (!currentYuv.isNull() && currentYuv.width() == size.width() && currentYuv.height() == size.height())
            return currentYuv;
        YuvPicture own = YuvPicture::sharing(*current);
        if (own.isNull() || (size.width() == own.width() && size.height() == own.height())) return currentYuv = own;
        // Only an even size is a whole 4:2:0 picture; an odd one takes the BGRA road.
        if (size.width() % 2 || size.height() % 2) return {};
        return currentYuv = scaledYuv(*current, size);
    }

    YuvPicture scaledYuv(const AVFrame& frame, QSize size) {
        if (!scalerFor(frame, size, AV_PIX_FMT_YUV420P)) return {};
        YuvPicture picture = yuvPool.take(size.width(), size.height());
        std::uint8_t* planes[] = {picture.planeToFill(0), picture.planeToFill(1), picture.planeToFill(2)};
        const int strides[] = {picture.bytesPerRow(0), picture.bytesPerRow(1), picture.bytesPerRow(2)};
        scaleInto(frame, AV_PIX_FMT_YUV420P, size, planes, strides, "scale a video frame");
        return picture;
    }

    // Only ever smaller: a picture drawn larger than stored gains nothing from being converted larger.
    static QSize pictureSize(QSize stored, QSize drawn) {
        if (drawn.width() <= 0 || drawn.height() <= 0 || drawn.width() > stored.width() ||
            drawn.height() > stored.height())
            return stored;
        return drawn;
    }

    QImage convert(const AVFrame& frame, QSize size) {
        if (frame.width <= 0 || frame.height <= 0 || size.isEmpty()) return {};
        if (!scalerFor(frame, size, AV_PIX_FMT_BGRA)) return {};
        int colorspace = frame.colorspace == AVCOL_SPC_UNSPECIFIED ? SWS_CS_DEFAULT : int(frame.colorspace);
        int fullRange = frame.color_range == AVCOL_RANGE_JPEG ? 1 : 0;
        sws_setColorspaceDetails(scaler.get(), sws_getCoefficients(colorspace), fullRange,
                                 sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
        auto pictureBytes = std::size_t(size.width()) * std::size_t(size.height()) * 4;
        picturePool.keep(std::clamp<std::size_t>(keptPictureBytes / pictureBytes, 1, 4));
        QImage image = picturePool.take(size, QImage::Format_RGB32);
        if (image.isNull()) throw std::bad_alloc();
        std::uint8_t* planes[] = {image.bits()};
        const int strides[] = {int(image.bytesPerLine())};
        scaleInto(frame, AV_PIX_FMT_BGRA, size, planes, strides, "convert a video frame");
        return image;
    }

    // Scales `frame` with the scaler for `format` and `size` into memory the caller owns: one plane per entry of
    // `planes`, each with its stride. The reference lent to the scaler frees nothing; it only keeps the scaler from
    // allocating a picture of its own.
    template <std::size_t count>
    void scaleInto(const AVFrame& frame, AVPixelFormat format, QSize size, std::uint8_t* const (&planes)[count],
                   const int (&strides)[count], const char* step) {
        FramePtr target = allocateFrame();
        target->format = format;
        target->width = size.width();
        target->height = size.height();
        for (std::size_t plane = 0; plane < count; ++plane) {
            target->data[plane] = planes[plane];
            target->linesize[plane] = strides[plane];
        }
        target->buf[0] = av_buffer_create(
            planes[0], 1, [](void*, uint8_t*) {}, nullptr, 0);
        if (!target->buf[0]) throw std::bad_alloc();
        libav::checkCall(step, [&] { return sws_scale_frame(scaler.get(), target.get(), &frame); });
    }

    // The scaler from `frame`'s size and format to `size` in `targetFormat`, made anew only when one of them changed;
    // null when it cannot be made.
    SwsContext* scalerFor(const AVFrame& frame, QSize size, AVPixelFormat targetFormat) {
        if (!scaler || scalerWidth != frame.width || scalerHeight != frame.height || scalerFormat != frame.format ||
            scalerTarget != size || scalerTargetFormat != targetFormat)
            makeScaler(frame, size, targetFormat);
        return scaler.get();
    }

    // Conversion runs on slices of the frame at once: a large frame converted on one thread holds up whoever
    // waits for the decoder. A picture wanted smaller is scaled in the same pass, filtered over the source pixels
    // each output pixel covers, which is sharper than scaling the converted picture again afterwards and saves
    // converting pixels that are then thrown away.
    void makeScaler(const AVFrame& frame, QSize size, AVPixelFormat targetFormat) {
        scaler.reset(sws_alloc_context());
        if (!scaler) return;
        SwsContext* context = scaler.get();
        av_opt_set_int(context, "srcw", frame.width, 0);
        av_opt_set_int(context, "srch", frame.height, 0);
        av_opt_set_int(context, "src_format", frame.format, 0);
        av_opt_set_int(context, "dstw", size.width(), 0);
        av_opt_set_int(context, "dsth", size.height(), 0);
        av_opt_set_int(context, "dst_format", targetFormat, 0);
        av_opt_set_int(context, "sws_flags", SWS_BILINEAR, 0);
        av_opt_set_int(context, "threads", conversionThreads(frame), 0);
        if (sws_init_context(context, nullptr, nullptr) < 0) scaler.reset();
        scalerWidth = frame.width;
        scalerHeight = frame.height;
        scalerFormat = frame.format;
        scalerTarget = size;
        scalerTargetFormat = targetFormat;
    }
};

VideoTrackDecoder::VideoTrackDecoder(const std::filesystem::path& file, int streamIndex, double nominalFrameRate,
                                     Pictures pictures, Reach reach)
    : impl_(std::make_unique<Impl>(file, streamIndex, nominalFrameRate, pictures, reach)) {}
VideoTrackDecoder::~VideoTrackDecoder() = default;

std::optional<VideoTrackDecoder::Picture> VideoTrackDecoder::frameAt(double seconds, QSize drawnSize, Pictures form,
                                                                     const std::stop_token& stop) {
    return impl_->frameAt(seconds, drawnSize, form, stop);
}
std::int64_t VideoTrackDecoder::packetsDecoded() const { return impl_->packets; }
std::int64_t VideoTrackDecoder::seeks() const { return impl_->seekCount; }

} // namespace Platform
