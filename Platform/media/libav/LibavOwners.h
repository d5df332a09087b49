#pragma once

// Owners of the media library's handles: one owner type per kind of handle, freed where it dies and never by hand on
// a side path. A muxer's context has an owner of its own (Platform/media/OutputFormatContext), since how it is freed
// depends on where it writes.
// Only Platform's media files use them; the library's own headers stay in their .cpp files.

#include <memory>

struct AVPacket;
struct AVFrame;
struct AVCodecContext;
struct AVCodecParserContext;
struct SwsContext;
struct AVFilterGraph;
struct AVCodecParameters;
struct AVDictionary;
struct AVIOContext;
struct SwrContext;
struct AVAudioFifo;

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
struct ParserFree {
    void operator()(AVCodecParserContext* parser) const noexcept;
};
struct ScalerFree {
    void operator()(SwsContext* scaler) const noexcept;
};
struct FilterGraphFree {
    void operator()(AVFilterGraph* graph) const noexcept;
};
struct CodecParametersFree {
    void operator()(AVCodecParameters* parameters) const noexcept;
};
struct DictionaryFree {
    void operator()(AVDictionary* dictionary) const noexcept;
};
// A custom I/O context: its buffer may have been replaced by the library, so the current one is freed with it.
struct IOContextFree {
    void operator()(AVIOContext* io) const noexcept;
};
struct ResamplerFree {
    void operator()(SwrContext* resampler) const noexcept;
};
struct AudioFifoFree {
    void operator()(AVAudioFifo* fifo) const noexcept;
};

using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFree>;
using ParserPtr = std::unique_ptr<AVCodecParserContext, ParserFree>;
using ScalerPtr = std::unique_ptr<SwsContext, ScalerFree>;
using FilterGraphPtr = std::unique_ptr<AVFilterGraph, FilterGraphFree>;
using CodecParametersPtr = std::unique_ptr<AVCodecParameters, CodecParametersFree>;
using DictionaryPtr = std::unique_ptr<AVDictionary, DictionaryFree>;
using IOContextPtr = std::unique_ptr<AVIOContext, IOContextFree>;
using ResamplerPtr = std::unique_ptr<SwrContext, ResamplerFree>;
using AudioFifoPtr = std::unique_ptr<AVAudioFifo, AudioFifoFree>;

// All throw std::bad_alloc when the library cannot allocate.
PacketPtr allocatePacket();
FramePtr allocateFrame();
CodecParametersPtr allocateCodecParameters();

} // namespace Platform
