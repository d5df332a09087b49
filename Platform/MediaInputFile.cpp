#include "Platform/MediaInputFile.h"

extern "C" {
#include <libavutil/display.h>
}

#include <cmath>
#include <cstring>
#include <new>

namespace Platform {
namespace {

InputFormatContext tryOpen(const std::filesystem::path& path, bool indexAtOpen, int& error) {
    AVFormatContext* context = avformat_alloc_context();
    if (!context) throw std::bad_alloc();
    if (!indexAtOpen) context->flags |= AVFMT_FLAG_IGNIDX;
    error = avformat_open_input(&context, path.c_str(), nullptr, nullptr); // frees the context on failure
    return InputFormatContext(error < 0 ? nullptr : context);
}

} // namespace

std::string averrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

Packet makePacket() {
    Packet packet(av_packet_alloc());
    if (!packet) throw std::bad_alloc();
    return packet;
}

Frame makeFrame() {
    Frame frame(av_frame_alloc());
    if (!frame) throw std::bad_alloc();
    return frame;
}

InputFormatContext openMediaInput(const std::filesystem::path& path) {
    int error = 0;
    InputFormatContext context = tryOpen(path, true, error);
    if (!context && error != AVERROR(ENOENT) && error != AVERROR(EACCES)) context = tryOpen(path, false, error);
    if (!context) throw MediaAssetError("could not open " + path.string() + ": " + averrorText(error));
    return context;
}

// The same reading of the display matrix as FFmpeg's own command-line tool, so a picture comes out as it
// shows there.
UprightTurn uprightTurn(const AVStream& stream) {
    size_t size = 0;
    const uint8_t* data = av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (!data || size < 9 * sizeof(int32_t)) return {};
    int32_t matrix[9];
    std::memcpy(matrix, data, sizeof matrix);
    double theta = -std::round(av_display_rotation_get(matrix));
    theta -= 360 * std::floor(theta / 360 + 0.9 / 360);
    if (std::abs(theta - 90) < 1) return matrix[3] > 0 ? UprightTurn{0, 1, 1, 0, 90} : UprightTurn{0, 1, -1, 0, 90};
    if (std::abs(theta - 180) < 1) return UprightTurn{matrix[0] < 0 ? -1 : 1, 0, 0, matrix[4] < 0 ? -1 : 1, 180};
    if (std::abs(theta - 270) < 1)
        return matrix[3] < 0 ? UprightTurn{0, -1, -1, 0, 270} : UprightTurn{0, -1, 1, 0, 270};
    if (std::abs(theta) < 1 && matrix[4] < 0) return UprightTurn{1, 0, 0, -1, 0};
    return {};
}

CodecContext openDecoder(const AVStream& stream) {
    const AVCodec* codec = avcodec_find_decoder(stream.codecpar->codec_id);
    if (!codec) throw MediaAssetError(std::string("no decoder for ") + avcodec_get_name(stream.codecpar->codec_id));
    CodecContext context(avcodec_alloc_context3(codec));
    if (!context) throw std::bad_alloc();
    int error = avcodec_parameters_to_context(context.get(), stream.codecpar);
    if (error >= 0) {
        context->pkt_timebase = stream.time_base;
        error = avcodec_open2(context.get(), codec, nullptr);
    }
    if (error < 0) throw MediaAssetError("could not open the decoder: " + averrorText(error));
    return context;
}

} // namespace Platform
