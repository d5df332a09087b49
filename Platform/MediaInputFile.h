#pragma once

// Owners of the libav handles that read a media file, shared by the probes of Platform. Only Platform's .cpp
// files include this header.

#include "Platform/MediaAssetProbe.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
}

#include <filesystem>
#include <memory>
#include <string>

namespace Platform {

// FFmpeg's text for an error code.
std::string averrorText(int code);

struct InputFormatCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecContextFreer {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameFreer {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};

using InputFormatContext = std::unique_ptr<AVFormatContext, InputFormatCloser>;
using CodecContext = std::unique_ptr<AVCodecContext, CodecContextFreer>;
using Packet = std::unique_ptr<AVPacket, PacketFreer>;
using Frame = std::unique_ptr<AVFrame, FrameFreer>;

Packet makePacket();
Frame makeFrame();

// Opens a movie for reading. A fragmented movie cut off inside a fragment's header cannot be indexed whole at
// open time; it is then opened again without the up-front index, which reads the fragments that are complete.
// Throws MediaAssetError.
InputFormatContext openMediaInput(const std::filesystem::path& path);

// How a video stream's display matrix turns its stored picture upright, as quarter turns and mirrors (a
// matrix with any other angle counts as upright). In picture coordinates with y down, a stored pixel (x, y)
// lands at (m11 x + m21 y, m12 x + m22 y), the layout of QTransform.
struct UprightTurn {
    int m11 = 1, m12 = 0, m21 = 0, m22 = 1;
    int rotationDegrees = 0; // clockwise: 0, 90, 180 or 270

    bool mirrored() const { return m11 * m22 - m12 * m21 < 0; }
};
UprightTurn uprightTurn(const AVStream& stream);

// A decoder for one stream of an open input. Throws MediaAssetError.
CodecContext openDecoder(const AVStream& stream);

} // namespace Platform
