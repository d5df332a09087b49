#include "Platform/media/GifWriter.h"

#include "Platform/media/Libav.h"

#include <algorithm>

namespace Platform {

namespace {

struct CloseOutput {
    void operator()(AVFormatContext* format) const {
        if (format && format->pb) avio_closep(&format->pb);
        avformat_free_context(format);
    }
};

} // namespace

struct GifWriter::Impl {
    CodecContextPtr encoder;
    std::unique_ptr<AVFormatContext, CloseOutput> output;
    int64_t nextPts = 0;
    int lastDelay = 1;

    void write(std::vector<EncodedPacket> packets, int delay) {
        for (auto& packet : packets) {
            AVPacket* native = packet.native();
            native->duration = delay;
            av_packet_rescale_ts(native, encoder->time_base, output->streams[0]->time_base);
            native->stream_index = 0;
            libav::check(av_interleaved_write_frame(output.get(), native), "write a GIF frame");
        }
    }
};

GifWriter::GifWriter(const std::filesystem::path& path, int width, int height, bool loops)
    : impl_(std::make_unique<Impl>()) {
    libav::installLogHandler();
    Impl& d = *impl_;
    const AVCodec* codec = libav::checkAllocated(avcodec_find_encoder(AV_CODEC_ID_GIF), "find the GIF encoder");
    d.encoder.reset(libav::checkAllocated(avcodec_alloc_context3(codec), "create the GIF encoder"));
    d.encoder->width = width;
    d.encoder->height = height;
    d.encoder->pix_fmt = AV_PIX_FMT_PAL8;
    d.encoder->time_base = {1, 100};
    libav::check(avcodec_open2(d.encoder.get(), codec, nullptr), "open the GIF encoder");

    AVFormatContext* raw = nullptr;
    libav::check(avformat_alloc_output_context2(&raw, nullptr, "gif", path.c_str()), "create the GIF");
    d.output.reset(raw);
    AVStream* stream = libav::checkAllocated(avformat_new_stream(raw, nullptr), "add the GIF stream");
    libav::check(avcodec_parameters_from_context(stream->codecpar, d.encoder.get()), "describe the GIF stream");
    stream->time_base = {1, 100};
    int code = avio_open(&raw->pb, path.c_str(), AVIO_FLAG_WRITE);
    if (code < 0) throw MediaError("create", path, code);
    AVDictionary* options = nullptr;
    av_dict_set(&options, "loop", loops ? "0" : "-1", 0);
    code = avformat_write_header(raw, &options);
    av_dict_free(&options);
    libav::check(code, "write the GIF header");
}

GifWriter::~GifWriter() = default;

void GifWriter::append(const GifIndexedFrame& frame, int delayCentiseconds) {
    Impl& d = *impl_;
    d.lastDelay = std::max(delayCentiseconds, 1);
    // The caller's frame stays as it was: the timing goes on a reference of its own.
    FramePtr timed(libav::checkAllocated(av_frame_clone(frame.frame.get()), "encode a GIF frame"));
    timed->pts = d.nextPts;
    timed->pkt_duration = d.lastDelay;
    d.nextPts += d.lastDelay;
    d.write(libav::encode(*d.encoder, timed.get(), "encode a GIF frame"), d.lastDelay);
}

void GifWriter::finish() {
    Impl& d = *impl_;
    d.write(libav::encode(*d.encoder, nullptr, "finish the GIF"), d.lastDelay);
    // The muxer times each frame by the next one's start; the last has none, so its delay is said outright.
    libav::check(av_opt_set_int(d.output->priv_data, "final_delay", d.lastDelay, 0), "time the last GIF frame");
    libav::check(av_write_trailer(d.output.get()), "finish the GIF");
    libav::check(avio_closep(&d.output->pb), "close the GIF");
}

} // namespace Platform
