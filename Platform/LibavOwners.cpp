#include "Platform/LibavOwners.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/packet.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
#include <libavformat/avio.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <new>

namespace Platform {

void PacketFree::operator()(AVPacket* packet) const noexcept { av_packet_free(&packet); }
void FrameFree::operator()(AVFrame* frame) const noexcept { av_frame_free(&frame); }
void CodecContextFree::operator()(AVCodecContext* context) const noexcept { avcodec_free_context(&context); }
void ScalerFree::operator()(SwsContext* scaler) const noexcept { sws_freeContext(scaler); }
void FilterGraphFree::operator()(AVFilterGraph* graph) const noexcept { avfilter_graph_free(&graph); }
void OutputFormatFree::operator()(AVFormatContext* format) const noexcept {
    if (format && format->pb) avio_closep(&format->pb);
    avformat_free_context(format);
}

PacketPtr allocatePacket() {
    PacketPtr packet(av_packet_alloc());
    if (!packet) throw std::bad_alloc();
    return packet;
}

FramePtr allocateFrame() {
    FramePtr frame(av_frame_alloc());
    if (!frame) throw std::bad_alloc();
    return frame;
}

} // namespace Platform
