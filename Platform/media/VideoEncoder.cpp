#include "Platform/media/VideoEncoder.h"

#include "Platform/media/FrameConverter.h"
#include "Platform/media/Libav.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace Platform {
namespace {

// 90 kHz is the customary video clock of MPEG streams: fine enough for any frame rate, and every frame time of a
// take rounds to a distinct tick unless two frames come within 11 µs.
constexpr int videoTimescale = 90000;

libav::CodecContextPtr openContext(const VideoEncoder::Settings& settings) {
    if (settings.width < 2 || settings.height < 2 || settings.width % 2 || settings.height % 2) {
        throw MediaError("open the H.264 encoder", "the frame size " + std::to_string(settings.width) + "x" +
                                                       std::to_string(settings.height) +
                                                       " is not even and at least 2x2");
    }
    libav::installLogHandler();
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (!codec) throw MediaError("open the H.264 encoder", "libx264 is not available");
    libav::CodecContextPtr context(libav::checkAllocated(avcodec_alloc_context3(codec), "open the H.264 encoder"));
    int frameRate = std::max(1, settings.expectedFrameRate);
    context->width = settings.width;
    context->height = settings.height;
    context->pix_fmt = AV_PIX_FMT_YUV420P;
    context->time_base = {1, videoTimescale};
    context->framerate = {frameRate, 1};
    context->max_b_frames = 0;
    context->gop_size = std::max(1, int(std::lround(settings.keyFrameInterval.seconds() * frameRate)));
    if (settings.threads > 0) context->thread_count = settings.threads;
    if (settings.averageBitRate) {
        context->bit_rate = *settings.averageBitRate;
        if (settings.threads <= 0) context->thread_count = 0; // x264 picks its own count from the processors
    }
    context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER; // the fragmented header needs the parameter sets up front
    if (settings.colorTags == VideoEncoder::ColorTags::bt709) {
        context->color_primaries = AVCOL_PRI_BT709;
        context->color_trc = AVCOL_TRC_BT709;
        context->colorspace = AVCOL_SPC_BT709;
        context->color_range = AVCOL_RANGE_MPEG;
    }
    AVDictionary* options = nullptr;
    av_dict_set(&options, "preset", "veryfast", 0);
    if (!settings.averageBitRate) av_dict_set(&options, "tune", "zerolatency", 0);
    av_dict_set(&options, "forced-idr", "1", 0); // forced key frames are IDR, so decoding may start there
    int result = avcodec_open2(context.get(), codec, &options);
    av_dict_free(&options);
    libav::check(result, "open the H.264 encoder");
    return context;
}

} // namespace

struct VideoEncoder::Impl {
    Settings settings;
    libav::CodecContextPtr context;
    // Its picture is kept from frame to frame: a frame that tells what changed since the one before is converted
    // only there.
    FrameConverter converter;
    int64_t keyFrameTicks = 0;
    std::optional<int64_t> lastPts;
    std::optional<int64_t> lastKeyFramePts;

    explicit Impl(Settings s)
        : settings(s), context(openContext(s)),
          converter(s.width, s.height,
                    s.colorTags == ColorTags::bt709 ? FrameConverter::Matrix::bt709 : FrameConverter::Matrix::bt601) {
        keyFrameTicks = settings.keyFrameInterval.convertScale(videoTimescale).value();
    }

    bool keyFrameDue(int64_t pts) const { return !lastKeyFramePts || pts - *lastKeyFramePts >= keyFrameTicks; }

    std::vector<EncodedPacket> noteKeyFrames(std::vector<EncodedPacket> packets) {
        for (const auto& packet : packets) {
            if (packet.isKeyFrame()) lastKeyFramePts = packet.native()->pts;
        }
        return packets;
    }
};

VideoEncoder::VideoEncoder(Settings settings) : impl_(std::make_unique<Impl>(settings)) {}
VideoEncoder::~VideoEncoder() = default;

const VideoEncoder::Settings& VideoEncoder::settings() const { return impl_->settings; }

StreamFormat VideoEncoder::streamFormat() const {
    AVCodecParameters* parameters = libav::checkAllocated(avcodec_parameters_alloc(), "describe the video stream");
    std::unique_ptr<AVCodecParameters, void (*)(AVCodecParameters*)> owned(
        parameters, [](AVCodecParameters* p) { avcodec_parameters_free(&p); });
    libav::check(avcodec_parameters_from_context(parameters, impl_->context.get()), "describe the video stream");
    return StreamFormat(*parameters, impl_->context->time_base.num, impl_->context->time_base.den,
                        MediaTime(1, std::max(1, impl_->settings.expectedFrameRate)));
}

std::vector<EncodedPacket> VideoEncoder::encode(const PixelBuffer& frame, MediaTime time) {
    if (!frame.isValid()) throw MediaError("encode a video frame", "the frame holds no pixels");
    if (!time.isNumeric()) throw MediaError("encode a video frame", "the frame has no time");
    int64_t pts = time.convertScale(videoTimescale).value();
    if (impl_->lastPts && pts <= *impl_->lastPts) return {};
    impl_->converter.convert(frame);
    AVFrame& picture = impl_->converter.picture();
    picture.pts = pts;
    picture.pict_type = impl_->keyFrameDue(pts) ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    impl_->lastPts = pts;
    return impl_->noteKeyFrames(libav::encode(*impl_->context, &picture, "encode a video frame"));
}

std::vector<EncodedPacket> VideoEncoder::finish() {
    return impl_->noteKeyFrames(libav::encode(*impl_->context, nullptr, "finish the video stream"));
}

} // namespace Platform
