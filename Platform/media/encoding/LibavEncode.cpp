#include "Platform/media/encoding/LibavEncode.h"

namespace Platform::libav {

std::vector<EncodedPacket> encode(AVCodecContext& context, const AVFrame* frame, const char* step) {
    std::vector<EncodedPacket> packets;
    checkCall(step, [&] { return avcodec_send_frame(&context, frame); });
    for (;;) {
        PacketPtr packet(checkAllocated(av_packet_alloc(), step));
        CallLog log;
        const int result = avcodec_receive_packet(&context, packet.get());
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) break;
        if (result < 0) throw MediaError(step, log.errorText(result));
        packet->time_base = context.time_base;
        packets.emplace_back(packet.release());
    }
    return packets;
}

} // namespace Platform::libav
