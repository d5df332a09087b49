#pragma once

// Owners of the media library's packets, frames, decoders and scalers: freed where they die, never by hand on a
// side path.
// Only Platform's media files use them; the library's own headers stay in their .cpp files.

#include <memory>

struct AVPacket;
struct AVFrame;
struct AVCodecContext;
struct SwsContext;
struct AVFilterGraph;
struct AVFormatContext;

namespace Platform {

struct PacketFree {
    void operator()(AVPacket* packet) const noexcept;
};
struct FrameFree {
    void operator()(AVFrame* frame) const noexcept;
};

struct CodecContextFree {
    void operator()(AVCodecContext* context) const noexcept;
};
struct ScalerFree {
    void operator()(SwsContext* scaler) const noexcept;
};
struct FilterGraphFree {
    void operator()(AVFilterGraph* graph) const noexcept;
};
// For a muxer's context: closes its file too, when one was opened.
struct OutputFormatFree {
    void operator()(AVFormatContext* format) const noexcept;
};

using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFree>;
using ScalerPtr = std::unique_ptr<SwsContext, ScalerFree>;
using FilterGraphPtr = std::unique_ptr<AVFilterGraph, FilterGraphFree>;
using OutputFormatPtr = std::unique_ptr<AVFormatContext, OutputFormatFree>;

// Both throw std::bad_alloc when the library cannot allocate.
PacketPtr allocatePacket();
FramePtr allocateFrame();

} // namespace Platform
