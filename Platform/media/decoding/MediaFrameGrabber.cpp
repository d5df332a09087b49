#include "Platform/media/decoding/MediaFrameGrabber.h"

#include "Platform/foundation/PlatformLog.h"
#include "Platform/media/decoding/DecoderPictureLimit.h"
#include "Platform/media/libav/DisplayMatrix.h"
#include "Platform/media/libav/InputFormatContext.h"
#include "Platform/media/libav/LibavOwners.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <QTransform>

#include <cmath>
#include <memory>
#include <stdexcept>

namespace Platform {
namespace {

// Frame times are whole ticks of the track's time base; in seconds they pick up rounding that must not push a
// frame at a window's edge out of it.
constexpr double tickRoundingSlack = 1e-6;

// Every failure below ends the attempt the same way: no picture.
struct NoPicture : std::runtime_error {
    using std::runtime_error::runtime_error;
};

const AVStream& firstVideoStream(const AVFormatContext& context) {
    for (unsigned i = 0; i < context.nb_streams; ++i) {
        const AVStream& stream = *context.streams[i];
        if (stream.codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(stream.disposition & AV_DISPOSITION_ATTACHED_PIC))
            return stream;
    }
    throw NoPicture("no video track");
}

// A decoder under the picture limit; the limit, declared first, outlives the context it watches.
struct LimitedDecoder {
    std::unique_ptr<DecoderPictureLimit> limit;
    CodecContextPtr context;
};

LimitedDecoder openDecoder(const AVStream& stream, const std::filesystem::path& movie) {
    const AVCodec* codec = avcodec_find_decoder(stream.codecpar->codec_id);
    if (!codec) throw NoPicture("no decoder");
    LimitedDecoder decoder;
    CodecContextPtr context(avcodec_alloc_context3(codec));
    if (!context) throw std::bad_alloc();
    decoder.limit = std::make_unique<DecoderPictureLimit>(*context);
    decoder.context = std::move(context);
    decoder.context->pkt_timebase = stream.time_base;
    if (avcodec_parameters_to_context(decoder.context.get(), stream.codecpar) < 0 ||
        avcodec_open2(decoder.context.get(), codec, nullptr) < 0) {
        decoder.limit->check(movie);
        throw NoPicture("the decoder does not open");
    }
    return decoder;
}

// Keeps the decoded frame closest to the requested time inside the window; frames arrive in presentation order.
class FramePicker {
public:
    FramePicker(FrameRequest request, AVRational timeBase) : request_(request), timeBase_(av_q2d(timeBase)) {}

    bool done() const { return done_; }
    AVFrame* best() const { return best_.get(); }

    void offer(AVFrame& frame) {
        if (frame.best_effort_timestamp == AV_NOPTS_VALUE) return;
        double time = double(frame.best_effort_timestamp) * timeBase_;
        if (time > request_.time + request_.toleranceAfter + tickRoundingSlack) {
            done_ = true;
            return;
        }
        if (time < request_.time - request_.toleranceBefore - tickRoundingSlack) return;
        double distance = std::abs(time - request_.time);
        if (!best_ || distance < bestDistance_) {
            best_.reset(av_frame_clone(&frame));
            bestDistance_ = distance;
        }
        // Later frames only lie farther from the requested time.
        if (time >= request_.time - tickRoundingSlack) done_ = true;
    }

private:
    FrameRequest request_;
    double timeBase_;
    FramePtr best_;
    double bestDistance_ = 0;
    bool done_ = false;
};

// A picture past the limit ends the attempt as soon as the decoder meets it, before anything converts it.
void drain(const LimitedDecoder& decoder, AVFrame& frame, FramePicker& picker, const std::filesystem::path& movie) {
    while (!picker.done() && avcodec_receive_frame(decoder.context.get(), &frame) >= 0) {
        decoder.limit->check(frame, movie);
        picker.offer(frame);
        av_frame_unref(&frame);
    }
    decoder.limit->check(movie);
}

void decodeWindow(AVFormatContext& input, const AVStream& stream, const LimitedDecoder& decoder, FramePicker& picker,
                  const std::filesystem::path& movie) {
    PacketPtr packet = allocatePacket();
    FramePtr frame = allocateFrame();
    while (!picker.done() && av_read_frame(&input, packet.get()) >= 0) {
        if (packet->stream_index == stream.index && avcodec_send_packet(decoder.context.get(), packet.get()) >= 0)
            drain(decoder, *frame, picker, movie);
        decoder.limit->check(movie);
        av_packet_unref(packet.get());
    }
    if (picker.done()) return;
    avcodec_send_packet(decoder.context.get(), nullptr);
    drain(decoder, *frame, picker, movie);
}

// Starts near the window: the key frame at or before its start. A movie that cannot seek (a fragmented movie
// cut off early) is decoded from its start instead, which is where reading stands after a failed seek.
void seekToWindow(AVFormatContext& input, const AVStream& stream, FrameRequest request) {
    double start = std::max(0.0, request.time - request.toleranceBefore);
    int64_t target = int64_t(std::floor(start / av_q2d(stream.time_base)));
    av_seek_frame(&input, stream.index, target, AVSEEK_FLAG_BACKWARD);
}

QImage toImage(const AVFrame& frame) {
    if (frame.width <= 0 || frame.height <= 0) throw NoPicture("an empty frame");
    ScalerPtr scaler(sws_getContext(frame.width, frame.height, AVPixelFormat(frame.format), frame.width, frame.height,
                                    AV_PIX_FMT_BGRA, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!scaler) throw NoPicture("no conversion from the pixel format");
    // The matrix and range the movie is tagged with; an untagged movie keeps the converter's default.
    int colorspace = frame.colorspace == AVCOL_SPC_UNSPECIFIED ? SWS_CS_DEFAULT : int(frame.colorspace);
    int fullRange = frame.color_range == AVCOL_RANGE_JPEG ? 1 : 0;
    const int* coefficients = sws_getCoefficients(colorspace);
    sws_setColorspaceDetails(scaler.get(), coefficients, fullRange, sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16,
                             1 << 16);
    // BGRA bytes are Qt's 0xAARRGGBB words on a little-endian machine.
    QImage image(frame.width, frame.height, QImage::Format_RGB32);
    uint8_t* planes[4] = {image.bits(), nullptr, nullptr, nullptr};
    int strides[4] = {int(image.bytesPerLine()), 0, 0, 0};
    sws_scale(scaler.get(), frame.data, frame.linesize, 0, frame.height, planes, strides);
    return image;
}

QImage grab(const std::filesystem::path& movie, FrameRequest request) {
    InputFormatContext input = InputFormatContext::open(movie);
    const AVStream& stream = firstVideoStream(*input.get());
    for (unsigned i = 0; i < input->nb_streams; ++i)
        if (int(i) != stream.index) input->streams[i]->discard = AVDISCARD_ALL;
    LimitedDecoder decoder = openDecoder(stream, movie);
    seekToWindow(*input.get(), stream, request);
    FramePicker picker(request, stream.time_base);
    decodeWindow(*input.get(), stream, decoder, picker, movie);
    if (!picker.best()) throw NoPicture("no frame in the window");
    UprightTurn turn = uprightTurn(stream);
    return toImage(*picker.best()).transformed(QTransform(turn.m11, turn.m12, turn.m21, turn.m22, 0, 0));
}

} // namespace

std::optional<QImage> uprightVideoFrame(const std::filesystem::path& movie, FrameRequest request) {
    try {
        return grab(movie, request);
    } catch (const std::exception& error) {
        qCWarning(platformLog, "no frame from %s: %s", movie.c_str(), error.what());
        return std::nullopt;
    }
}

} // namespace Platform
