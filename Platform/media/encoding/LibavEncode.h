#pragma once

// The encoder protocol over FFmpeg, written once for every encoder. Included only by Platform/media's .cpp files.

#include "Platform/media/encoding/EncodedPacket.h"
#include "Platform/media/libav/Libav.h"

#include <vector>

namespace Platform::libav {

// The encoder protocol, written once for every encoder: sends `frame` (null drains the encoder) and collects
// every packet that became ready, stamped with the context's time base. Throws MediaError naming `step`.
std::vector<EncodedPacket> encode(AVCodecContext& context, const AVFrame* frame, const char* step);

} // namespace Platform::libav
