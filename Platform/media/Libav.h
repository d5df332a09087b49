#pragma once

// The media layer's own view of FFmpeg: one owner per C handle, each freed the way its library wants, and the
// conversion of FFmpeg's error codes into MediaError. Included only by Platform/media's .cpp files.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "Platform/LibavOwners.h"
#include "Platform/MediaError.h"
#include "Platform/media/EncodedPacket.h"

#include <memory>
#include <string>
#include <vector>

namespace Platform::libav {

struct FreeResampler {
    void operator()(SwrContext* resampler) const { swr_free(&resampler); }
};
struct FreeAudioFifo {
    void operator()(AVAudioFifo* fifo) const { av_audio_fifo_free(fifo); }
};
// An output context whose I/O is ours: freeing it must not close a `pb` it does not own.
struct FreeOutputFormat {
    void operator()(AVFormatContext* format) const { avformat_free_context(format); }
};
// A custom I/O context: its buffer may have been replaced by FFmpeg, so the current one is freed with it.
struct FreeIOContext {
    void operator()(AVIOContext* io) const {
        if (io) av_freep(&io->buffer);
        avio_context_free(&io);
    }
};

// The owners shared with the rest of Platform's media code.
using Platform::CodecContextPtr;
using Platform::FramePtr;
using Platform::PacketPtr;
using Platform::ScalerPtr;
using ResamplerPtr = std::unique_ptr<SwrContext, FreeResampler>;
using AudioFifoPtr = std::unique_ptr<AVAudioFifo, FreeAudioFifo>;
using OutputFormatPtr = std::unique_ptr<AVFormatContext, FreeOutputFormat>;
using IOContextPtr = std::unique_ptr<AVIOContext, FreeIOContext>;

// FFmpeg's text for an error code, with the last error FFmpeg logged on this thread when there is one (it often
// says more than the code: "width not divisible by 2", say).
std::string errorText(int code);
// Throws MediaError(step, errorText(code)) when `code` is negative; returns it otherwise.
int check(int code, const char* step);
// Throws MediaError(step, detail) when `pointer` is null.
template <typename T>
T* checkAllocated(T* pointer, const char* step) {
    if (!pointer) throw MediaError(step, "out of memory");
    return pointer;
}

// The encoder protocol, written once for every encoder: sends `frame` (null drains the encoder) and collects
// every packet that became ready, stamped with the context's time base. Throws MediaError naming `step`.
std::vector<EncodedPacket> encode(AVCodecContext& context, const AVFrame* frame, const char* step);

// Keeps FFmpeg's own log off stderr (our failures are reported as errors) and remembers, per thread, the last
// error it logged for `errorText`. Safe to call any number of times from any thread.
void installLogHandler();

} // namespace Platform::libav
