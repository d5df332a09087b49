#include "Platform/media/libav/LibavOwners.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/packet.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
#include <libavformat/avio.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <new>

namespace Platform {

void PacketFree::operator()(AVPacket* packet) const noexcept { av_packet_free(&packet); }
void FrameFree::operator()(AVFrame* frame) const noexcept { av_frame_free(&frame); }
void CodecContextFree::operator()(AVCodecContext* context) const noexcept { avcodec_free_context(&context); }
void ParserFree::operator()(AVCodecParserContext* parser) const noexcept { av_parser_close(parser); }
void ScalerFree::operator()(SwsContext* scaler) const noexcept { sws_freeContext(scaler); }
void FilterGraphFree::operator()(AVFilterGraph* graph) const noexcept { avfilter_graph_free(&graph); }
void CodecParametersFree::operator()(AVCodecParameters* parameters) const noexcept {
    avcodec_parameters_free(&parameters);
}
void DictionaryFree::operator()(AVDictionary* dictionary) const noexcept { av_dict_free(&dictionary); }
void IOContextFree::operator()(AVIOContext* io) const noexcept {
    if (io) av_freep(&io->buffer);
    avio_context_free(&io);
}
void ResamplerFree::operator()(SwrContext* resampler) const noexcept { swr_free(&resampler); }
void AudioFifoFree::operator()(AVAudioFifo* fifo) const noexcept { av_audio_fifo_free(fifo); }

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

CodecParametersPtr allocateCodecParameters() {
    CodecParametersPtr parameters(avcodec_parameters_alloc());
    if (!parameters) throw std::bad_alloc();
    return parameters;
}

} // namespace Platform
