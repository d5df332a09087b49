#pragma once

// The media layer's own view of FFmpeg: its owners, and the conversion of FFmpeg's failures into MediaError. Included
// only by Platform/media's .cpp files.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "Platform/media/libav/LibavCallLog.h"
#include "Platform/media/libav/LibavOwners.h"
#include "Platform/media/libav/MediaError.h"

#include <memory>
#include <string>

namespace Platform::libav {

// The owners shared with the rest of Platform's media code.
using Platform::AudioFifoPtr;
using Platform::CodecContextPtr;
using Platform::CodecParametersPtr;
using Platform::FramePtr;
using Platform::IOContextPtr;
using Platform::PacketPtr;
using Platform::ResamplerPtr;
using Platform::ScalerPtr;

// FFmpeg's text for an error code.
std::string errorText(int code);
// Throws MediaError(step, errorText(code)) when `code` is negative; returns it otherwise. For a code that did not
// come straight from a library call (an I/O context's stored error, say); a call goes through `checkCall`.
int check(int code, const char* step);
// Makes the library call `call` (a callable returning FFmpeg's status) and returns its status; throws
// MediaError(step, ...) when it is negative, with what the library logged as an error during this call and no other.
template <typename Call>
int checkCall(const char* step, Call&& call) {
    CallLog log;
    const int code = call();
    if (code < 0) throw MediaError(step, log.errorText(code));
    return code;
}
// Throws MediaError(step, detail) when `pointer` is null.
template <typename T>
T* checkAllocated(T* pointer, const char* step) {
    if (!pointer) throw MediaError(step, "out of memory");
    return pointer;
}

} // namespace Platform::libav
