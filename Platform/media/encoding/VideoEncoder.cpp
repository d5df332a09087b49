#include "Platform/media/encoding/VideoEncoder.h"

#include "Platform/media/libav/Libav.h"
#include "Platform/media/pictures/ChangedMacroblocks.h"
#include "Platform/media/pictures/FrameConverter.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include <sched.h>

extern "C" {
#include <x264.h>
}

namespace Platform {
namespace {

// 90 kHz is the customary video clock of MPEG streams: fine enough for any frame rate, and every frame time of a
// take rounds to a distinct tick unless two frames come within 11 µs.
constexpr int videoTimescale = 90000;

struct CloseEncoder {
    void operator()(x264_t* encoder) const { x264_encoder_close(encoder); }
};
using EncoderPtr = std::unique_ptr<x264_t, CloseEncoder>;

// x264's messages join FFmpeg's in one log: its errors then explain the failure of the call that logged them, and
// the rest reach the libraries' log category. The prefix tells them from FFmpeg's own.
void forwardLog(void*, int level, const char* format, va_list arguments) {
    char line[1024];
    std::vsnprintf(line, sizeof line, format, arguments);
    const int libavLevel = level <= X264_LOG_ERROR     ? AV_LOG_ERROR
                           : level <= X264_LOG_WARNING ? AV_LOG_WARNING
                                                       : AV_LOG_INFO;
    av_log(nullptr, libavLevel, "[x264] %s", line);
}

// What x264 holds per pixel of the picture, measured at 1080p: a frame thread its picture, the reconstruction with the
// half-pixel planes a reference keeps and its analysis buffers; a frame of look-ahead its picture's quarter-size planes
// and costs.
constexpr double bytesPerPixelPerFrameThread = 10.6;
constexpr double bytesPerPixelPerLookaheadFrame = 1.5;
// Look-ahead x264 keeps however large the picture while its frame threads share what remains, so that the macroblock
// tree still has frames to look at.
constexpr int leastLookahead = 3;

// The processors this process may run on, as x264 counts them for its own thread count.
int usableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return std::max(1, CPU_COUNT(&set));
}

// Frame threads and frames of look-ahead hold memory in proportion to the picture: for a large picture both shrink
// until they fit the bound, frame threads first, as they keep the processors busy, but never below a little
// look-ahead while a second thread would not fit.
void boundPicturesInFlight(x264_param_t& p, const VideoEncoder::Settings& settings) {
    if (settings.pictureBytesInFlight <= 0) return;
    double pixels = double(settings.width) * settings.height;
    double threadBytes = bytesPerPixelPerFrameThread * pixels, lookaheadBytes = bytesPerPixelPerLookaheadFrame * pixels;
    auto bound = double(settings.pictureBytesInFlight);
    // x264's own choice: half as many frame threads again as processors.
    int processors = usableProcessors();
    int threads = settings.threads > 0 ? settings.threads : (processors * 3 + 1) / 2;
    if (threads * threadBytes + p.rc.i_lookahead * lookaheadBytes <= bound) return;
    int lookahead = std::min(leastLookahead, p.rc.i_lookahead);
    p.i_threads = std::clamp(int((bound - lookahead * lookaheadBytes) / threadBytes), 1, threads);
    p.rc.i_lookahead = std::clamp(int((bound - p.i_threads * threadBytes) / lookaheadBytes), 0, p.rc.i_lookahead);
    p.i_sync_lookahead = 0;
    if (p.rc.i_lookahead == 0) p.rc.b_mb_tree = 0;
}

x264_param_t parameters(const VideoEncoder::Settings& settings) {
    if (settings.width < 2 || settings.height < 2 || settings.width % 2 || settings.height % 2) {
        throw MediaError("open the H.264 encoder", "the frame size " + std::to_string(settings.width) + "x" +
                                                       std::to_string(settings.height) +
                                                       " is not even and at least 2x2");
    }
    x264_param_t p;
    if (x264_param_default_preset(&p, "veryfast", settings.averageBitRate ? nullptr : "zerolatency") < 0)
        throw MediaError("open the H.264 encoder", "x264 lacks the veryfast preset");
    const int frameRate = std::max(1, settings.expectedFrameRate);
    p.pf_log = forwardLog;
    p.i_log_level = X264_LOG_WARNING;
    p.i_csp = X264_CSP_I420;
    p.i_width = settings.width;
    p.i_height = settings.height;
    p.i_fps_num = uint32_t(frameRate);
    p.i_fps_den = 1;
    p.i_timebase_num = 1;
    p.i_timebase_den = videoTimescale;
    p.i_bframe = 0;
    p.i_keyint_max = std::max(1, int(std::lround(settings.keyFrameInterval.seconds() * frameRate)));
    p.i_threads = settings.threads > 0 ? settings.threads : X264_THREADS_AUTO;
    p.b_repeat_headers = 0; // the fragmented header needs the parameter sets up front
    // Lets a frame say which macroblocks are exactly as in the frame before, which x264 then skips unexamined.
    p.analyse.b_mb_info = 1;
    if (settings.averageBitRate) {
        p.rc.i_rc_method = X264_RC_ABR;
        p.rc.i_bitrate = int(std::clamp<std::int64_t>(*settings.averageBitRate / 1000, 1, INT32_MAX));
        boundPicturesInFlight(p, settings);
    }
    if (settings.colorTags == VideoEncoder::ColorTags::bt709) {
        p.vui.i_colorprim = 1; // BT.709 primaries, transfer and matrix
        p.vui.i_transfer = 1;
        p.vui.i_colmatrix = 1;
        p.vui.b_fullrange = 0;
    }
    return p;
}

// One packet holding every unit x264 made for a frame, after `prefix`.
libav::PacketPtr packetOf(const x264_nal_t* nals, int count, const std::vector<std::uint8_t>& prefix) {
    std::size_t size = prefix.size();
    for (int i = 0; i < count; ++i) size += std::size_t(nals[i].i_payload);
    if (size > std::size_t(INT32_MAX) - AV_INPUT_BUFFER_PADDING_SIZE)
        throw MediaError("encode a video frame", "the frame's packet is too large");
    libav::PacketPtr packet(libav::checkAllocated(av_packet_alloc(), "encode a video frame"));
    libav::checkCall("encode a video frame", [&] { return av_new_packet(packet.get(), int(size)); });
    std::uint8_t* at = std::copy(prefix.begin(), prefix.end(), packet->data);
    for (int i = 0; i < count; ++i) at = std::copy_n(nals[i].p_payload, nals[i].i_payload, at);
    return packet;
}

} // namespace

struct VideoEncoder::Impl {
    Settings settings;
    x264_param_t params;
    EncoderPtr encoder;
    std::vector<std::uint8_t> headers;  // the parameter sets, for the container
    std::vector<std::uint8_t> identity; // x264's description of itself, sent with the first frame
    // Its picture is kept from frame to frame: a frame that tells what changed since the one before is converted
    // only there.
    FrameConverter converter;
    int64_t keyFrameTicks = 0;
    std::optional<int64_t> lastPts;
    std::optional<int64_t> lastKeyFramePts;
    // Whether the frame encoded last came through the converter, whose changes then describe what differs from it.
    bool lastWasConverted = false;

    explicit Impl(Settings s)
        : settings(s), params(parameters(s)),
          converter(s.width, s.height,
                    s.colorTags == ColorTags::bt709 ? FrameConverter::Matrix::bt709 : FrameConverter::Matrix::bt601) {
        libav::installLogHandler();
        libav::CallLog log;
        encoder.reset(x264_encoder_open(&params));
        if (!encoder) throw MediaError("open the H.264 encoder", log.errorText(AVERROR(EINVAL)));
        x264_encoder_parameters(encoder.get(), &params);
        readHeaders();
        keyFrameTicks = settings.keyFrameInterval.convertScale(videoTimescale).value();
    }

    void readHeaders() {
        x264_nal_t* nals = nullptr;
        int count = 0;
        if (x264_encoder_headers(encoder.get(), &nals, &count) < 0)
            throw MediaError("open the H.264 encoder", "x264 wrote no parameter sets");
        for (int i = 0; i < count; ++i) {
            auto& into = nals[i].i_type == NAL_SEI ? identity : headers;
            into.insert(into.end(), nals[i].p_payload, nals[i].p_payload + nals[i].i_payload);
        }
    }

    bool keyFrameDue(int64_t pts) const { return !lastKeyFramePts || pts - *lastKeyFramePts >= keyFrameTicks; }

    // Which macroblocks are exactly as in the picture encoded before, or null when that is not known. x264 frees
    // it when done with the frame.
    std::uint8_t* unchangedMacroblocks() const {
        const auto& changes = converter.changedSincePrevious();
        if (!changes || !lastPts || !lastWasConverted) return nullptr;
        const ChangedMacroblocks changed(params.i_width, params.i_height, *changes);
        auto* info = static_cast<std::uint8_t*>(std::malloc(std::size_t(changed.columns()) * changed.rows()));
        if (!info) return nullptr;
        for (int row = 0; row < changed.rows(); ++row)
            for (int column = 0; column < changed.columns(); ++column)
                info[std::size_t(row) * changed.columns() + column] =
                    changed.changed(column, row) ? 0 : X264_MBINFO_CONSTANT;
        return info;
    }

    // Hands x264 one picture (null drains it) and takes the packet it made, if any.
    std::vector<EncodedPacket> pass(x264_picture_t* picture) {
        x264_nal_t* nals = nullptr;
        int count = 0;
        x264_picture_t out;
        libav::CallLog log;
        const int size = x264_encoder_encode(encoder.get(), &nals, &count, picture, &out);
        if (size < 0) throw MediaError("encode a video frame", log.errorText(AVERROR_EXTERNAL));
        std::vector<EncodedPacket> packets;
        if (size == 0) return packets;
        libav::PacketPtr packet = packetOf(nals, count, identity);
        identity.clear();
        packet->pts = out.i_pts;
        packet->dts = out.i_dts;
        if (out.b_keyframe) {
            packet->flags |= AV_PKT_FLAG_KEY;
            lastKeyFramePts = out.i_pts;
        }
        packets.emplace_back(packet.release());
        return packets;
    }
};

VideoEncoder::VideoEncoder(Settings settings) : impl_(std::make_unique<Impl>(settings)) {}
VideoEncoder::~VideoEncoder() = default;

const VideoEncoder::Settings& VideoEncoder::settings() const { return impl_->settings; }

StreamFormat VideoEncoder::streamFormat() const {
    const Impl& d = *impl_;
    CodecParametersPtr owned = allocateCodecParameters();
    AVCodecParameters* parameters = owned.get();
    parameters->codec_type = AVMEDIA_TYPE_VIDEO;
    parameters->codec_id = AV_CODEC_ID_H264;
    parameters->format = AV_PIX_FMT_YUV420P;
    parameters->width = d.settings.width;
    parameters->height = d.settings.height;
    parameters->sample_aspect_ratio = {0, 1};
    parameters->bit_rate = d.settings.averageBitRate.value_or(0);
    if (d.settings.colorTags == ColorTags::bt709) {
        parameters->color_primaries = AVCOL_PRI_BT709;
        parameters->color_trc = AVCOL_TRC_BT709;
        parameters->color_space = AVCOL_SPC_BT709;
        parameters->color_range = AVCOL_RANGE_MPEG;
    }
    parameters->extradata =
        libav::checkAllocated(static_cast<uint8_t*>(av_mallocz(d.headers.size() + AV_INPUT_BUFFER_PADDING_SIZE)),
                              "describe the video stream");
    parameters->extradata_size = int(d.headers.size());
    std::copy(d.headers.begin(), d.headers.end(), parameters->extradata);
    return StreamFormat(*parameters, 1, videoTimescale, MediaTime(1, std::max(1, d.settings.expectedFrameRate)));
}

std::vector<EncodedPacket> VideoEncoder::encode(PixelBuffer frame, MediaTime time) {
    Impl& d = *impl_;
    if (!frame.isValid()) throw MediaError("encode a video frame", "the frame holds no pixels");
    if (!time.isNumeric()) throw MediaError("encode a video frame", "the frame has no time");
    int64_t pts = time.convertScale(videoTimescale).value();
    if (d.lastPts && pts <= *d.lastPts) return {};
    d.converter.convert(frame);
    frame = {}; // x264 reads the converted picture
    const AVFrame& converted = d.converter.picture();
    x264_picture_t picture;
    x264_picture_init(&picture);
    picture.img.i_csp = X264_CSP_I420;
    picture.img.i_plane = 3;
    for (int plane = 0; plane < 3; ++plane) {
        picture.img.plane[plane] = converted.data[plane];
        picture.img.i_stride[plane] = converted.linesize[plane];
    }
    picture.i_pts = pts;
    picture.i_type = d.keyFrameDue(pts) ? X264_TYPE_IDR : X264_TYPE_AUTO;
    picture.prop.mb_info = d.unchangedMacroblocks();
    picture.prop.mb_info_free = [](void* info) { std::free(info); };
    d.lastPts = pts;
    d.lastWasConverted = true;
    return d.pass(&picture);
}

std::vector<EncodedPacket> VideoEncoder::encode(const YuvPicture& yuv, MediaTime time) {
    Impl& d = *impl_;
    if (yuv.isNull()) throw MediaError("encode a video frame", "the frame holds no pixels");
    if (yuv.width() != d.settings.width || yuv.height() != d.settings.height ||
        d.settings.colorTags != ColorTags::bt709)
        throw MediaError("encode a video frame", "the picture is not in the stream's own size and colours");
    if (!time.isNumeric()) throw MediaError("encode a video frame", "the frame has no time");
    int64_t pts = time.convertScale(videoTimescale).value();
    if (d.lastPts && pts <= *d.lastPts) return {};
    x264_picture_t picture;
    x264_picture_init(&picture);
    picture.img.i_csp = X264_CSP_I420;
    picture.img.i_plane = 3;
    // x264 copies the planes into a picture of its own before this call returns.
    for (int plane = 0; plane < 3; ++plane) {
        picture.img.plane[plane] = const_cast<std::uint8_t*>(yuv.plane(plane));
        picture.img.i_stride[plane] = yuv.bytesPerRow(plane);
    }
    picture.i_pts = pts;
    picture.i_type = d.keyFrameDue(pts) ? X264_TYPE_IDR : X264_TYPE_AUTO;
    d.lastPts = pts;
    d.lastWasConverted = false;
    return d.pass(&picture);
}

std::vector<EncodedPacket> VideoEncoder::finish() {
    Impl& d = *impl_;
    std::vector<EncodedPacket> packets;
    while (x264_encoder_delayed_frames(d.encoder.get()) > 0)
        for (auto& packet : d.pass(nullptr)) packets.push_back(std::move(packet));
    return packets;
}

} // namespace Platform
