#include "Platform/camera/CameraFrameConverter.h"

#include "Platform/camera/CameraError.h"
#include "Platform/media/decoding/DecoderPictureLimit.h"
#include "Platform/media/libav/LibavOwners.h"
#include "Platform/media/libav/MediaLibrary.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <cstring>

namespace Platform {

namespace {

AVPixelFormat rawPixelFormat(CameraPixelFormat format) {
    switch (format) {
    case CameraPixelFormat::yuyv:
        return AV_PIX_FMT_YUYV422;
    case CameraPixelFormat::uyvy:
        return AV_PIX_FMT_UYVY422;
    case CameraPixelFormat::nv12:
        return AV_PIX_FMT_NV12;
    case CameraPixelFormat::yuv420:
        return AV_PIX_FMT_YUV420P;
    case CameraPixelFormat::mjpeg:
        break;
    }
    return AV_PIX_FMT_NONE;
}

// The JPEG decoder may name its output with the old full-range formats; the scaler wants the plain format and
// the range said separately.
AVPixelFormat withoutJpegRange(AVPixelFormat format, bool& fullRange) {
    switch (format) {
    case AV_PIX_FMT_YUVJ420P:
        fullRange = true;
        return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P:
        fullRange = true;
        return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P:
        fullRange = true;
        return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P:
        fullRange = true;
        return AV_PIX_FMT_YUV440P;
    default:
        return format;
    }
}

// Source planes of a raw picture, or false when the driver filled fewer bytes than the layout needs.
bool rawPlanes(CameraPixelFormat format, CameraFrameSize size, const CameraImage& image, const uint8_t* planes[4],
               int strides[4]) {
    size_t w = static_cast<size_t>(size.width);
    size_t h = static_cast<size_t>(size.height);
    bool packed = format == CameraPixelFormat::yuyv || format == CameraPixelFormat::uyvy;
    size_t minLine = packed ? w * 2 : w;
    size_t line = image.bytesPerLine > 0 ? static_cast<size_t>(image.bytesPerLine) : minLine;
    if (line < minLine || image.data == nullptr) return false;
    size_t lumaBytes = line * h;
    size_t chromaRows = (h + 1) / 2;
    size_t needed = lumaBytes;
    planes[0] = image.data;
    strides[0] = static_cast<int>(line);
    if (format == CameraPixelFormat::nv12) {
        needed += line * chromaRows;
        planes[1] = image.data + lumaBytes;
        strides[1] = static_cast<int>(line);
    } else if (format == CameraPixelFormat::yuv420) {
        size_t chromaLine = line / 2;
        needed += 2 * chromaLine * chromaRows;
        planes[1] = image.data + lumaBytes;
        planes[2] = planes[1] + chromaLine * chromaRows;
        strides[1] = strides[2] = static_cast<int>(chromaLine);
    }
    return image.bytesUsed >= needed;
}

} // namespace

struct CameraFrameConverter::State {
    CameraPixelFormat format;
    CameraFrameSize captureSize;
    CameraFrameSize outputSize;
    SwsContext* scaler = nullptr; // owned; replaced through sws_getCachedContext, freed in the destructor
    // Declared before the decoder it watches, so that it outlives it.
    std::unique_ptr<DecoderPictureLimit> limit;
    CodecContextPtr decoder;
    FramePtr decoded;
    PacketPtr packet;

    ~State() { sws_freeContext(scaler); }

    bool prepareScaler(AVPixelFormat sourceFormat, int width, int height, bool fullRange);
    std::optional<PixelBuffer> scale(const uint8_t* const planes[], const int strides[], int height);
    std::optional<PixelBuffer> decodeJpeg(const CameraImage& image);
};

bool CameraFrameConverter::State::prepareScaler(AVPixelFormat sourceFormat, int width, int height, bool fullRange) {
    scaler = sws_getCachedContext(scaler, width, height, sourceFormat, outputSize.width, outputSize.height,
                                  AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!scaler) return false;
    // Cameras send BT.601 pictures; JPEG ones use the full range, the others the video range.
    const int* coefficients = sws_getCoefficients(SWS_CS_ITU601);
    sws_setColorspaceDetails(scaler, coefficients, fullRange ? 1 : 0, coefficients, 1, 0, 1 << 16, 1 << 16);
    return true;
}

std::optional<PixelBuffer> CameraFrameConverter::State::scale(const uint8_t* const planes[], const int strides[],
                                                              int height) {
    PixelBuffer output = PixelBuffer::allocate(outputSize.width, outputSize.height);
    uint8_t* destination[4] = {output.bytes.get(), nullptr, nullptr, nullptr};
    int destinationStrides[4] = {output.bytesPerRow, 0, 0, 0};
    if (sws_scale(scaler, planes, strides, 0, height, destination, destinationStrides) <= 0) return std::nullopt;
    return output;
}

std::optional<PixelBuffer> CameraFrameConverter::State::decodeJpeg(const CameraImage& image) {
    if (image.data == nullptr || image.bytesUsed == 0 || image.bytesUsed > INT32_MAX) return std::nullopt;
    // The decoder reads a little past the end of its input; the packet carries the padding it needs.
    av_packet_unref(packet.get());
    if (av_new_packet(packet.get(), static_cast<int>(image.bytesUsed)) < 0) return std::nullopt;
    std::memcpy(packet->data, image.data, image.bytesUsed);
    if (avcodec_send_packet(decoder.get(), packet.get()) < 0) return std::nullopt;
    av_frame_unref(decoded.get());
    // A picture past the limit (a camera's frame is no larger than its format) is dropped as a damaged frame is.
    if (avcodec_receive_frame(decoder.get(), decoded.get()) < 0 || !limit->takes(*decoded)) return std::nullopt;
    bool fullRange = decoded->color_range != AVCOL_RANGE_MPEG;
    AVPixelFormat format = withoutJpegRange(static_cast<AVPixelFormat>(decoded->format), fullRange);
    if (!prepareScaler(format, decoded->width, decoded->height, fullRange)) return std::nullopt;
    return scale(decoded->data, decoded->linesize, decoded->height);
}

CameraFrameConverter::CameraFrameConverter(CameraPixelFormat format, CameraFrameSize captureSize,
                                           CameraFrameSize outputSize)
    : state_(std::make_unique<State>()) {
    if (captureSize.width <= 0 || captureSize.height <= 0 || outputSize.width <= 0 || outputSize.height <= 0)
        throw CameraError("camera frame size is not valid");
    state_->format = format;
    state_->captureSize = captureSize;
    state_->outputSize = outputSize;
    if (format != CameraPixelFormat::mjpeg) {
        if (!state_->prepareScaler(rawPixelFormat(format), captureSize.width, captureSize.height, false))
            throw CameraError("could not create the camera picture scaler");
        return;
    }
    prepareMediaLibrary(); // a damaged camera frame must not print the decoder's complaints
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MJPEG);
    if (!codec) throw CameraError("no Motion JPEG decoder available");
    state_->decoder.reset(avcodec_alloc_context3(codec));
    state_->decoded.reset(av_frame_alloc());
    state_->packet.reset(av_packet_alloc());
    if (!state_->decoder || !state_->decoded || !state_->packet) throw std::bad_alloc();
    state_->limit = std::make_unique<DecoderPictureLimit>(*state_->decoder);
    if (avcodec_open2(state_->decoder.get(), codec, nullptr) < 0)
        throw CameraError("could not open the Motion JPEG decoder");
}

CameraFrameConverter::~CameraFrameConverter() = default;

std::optional<PixelBuffer> CameraFrameConverter::convert(const CameraImage& image) {
    if (state_->format == CameraPixelFormat::mjpeg) return state_->decodeJpeg(image);
    const uint8_t* planes[4] = {};
    int strides[4] = {};
    if (!rawPlanes(state_->format, state_->captureSize, image, planes, strides)) return std::nullopt;
    return state_->scale(planes, strides, state_->captureSize.height);
}

} // namespace Platform
