#include "Platform/MediaProbe.h"

#include "Platform/InputFormatContext.h"
#include "Platform/LibavOwners.h"

extern "C" {
#include <libavcodec/packet.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cmath>
#include <limits>

namespace Platform {
namespace {

struct PacketSpan {
    double start = std::numeric_limits<double>::infinity();
    double end = -std::numeric_limits<double>::infinity();

    bool empty() const { return !(start <= end); }
};

void extend(PacketSpan& span, const AVPacket& packet, const AVStream& stream) {
    // Packets the container's edit list cuts away (an encoder's priming samples) are not part of the movie.
    if (packet.flags & AV_PKT_FLAG_DISCARD) return;
    int64_t timestamp = packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts;
    if (timestamp == AV_NOPTS_VALUE) return;
    double timeBase = av_q2d(stream.time_base);
    double start = double(timestamp) * timeBase;
    double end = double(timestamp + std::max<int64_t>(packet.duration, 0)) * timeBase;
    span.start = std::min(span.start, start);
    span.end = std::max(span.end, end);
}

PacketSpan measurePackets(InputFormatContext& input) {
    PacketSpan span;
    PacketPtr packet = allocatePacket();
    // A read error past the first packets is what a cut-off file looks like: what was read so far counts.
    while (av_read_frame(input.get(), packet.get()) >= 0) {
        if (packet->stream_index >= 0 && unsigned(packet->stream_index) < input->nb_streams)
            extend(span, *packet, *input->streams[packet->stream_index]);
        av_packet_unref(packet.get());
    }
    return span;
}

} // namespace

std::optional<double> probeDurationSeconds(const std::filesystem::path& path) {
    try {
        InputFormatContext input = InputFormatContext::open(path);
        PacketSpan span = measurePackets(input);
        if (span.empty()) return std::nullopt;
        double seconds = span.end - span.start;
        if (!std::isfinite(seconds)) return std::nullopt;
        return std::max(seconds, 0.0);
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace Platform
