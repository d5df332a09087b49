#include "Platform/media/gif/GifWriter.h"

#include "Platform/media/encoding/LibavEncode.h"
#include "Platform/media/libav/Libav.h"
#include "Platform/media/libav/OutputFormatContext.h"

#include <algorithm>
#include <optional>

namespace Platform {

struct GifWriter::Impl {
    CodecContextPtr encoder;
    std::optional<libav::OutputFormatContext> output;
    int64_t nextPts = 0;
    int lastDelay = 1;

    void write(std::vector<EncodedPacket> packets, int delay) {
        for (auto& packet : packets) {
            AVPacket* native = packet.native();
            native->duration = delay;
            output->stamp(*native, 0);
            output->writePacket(*native, libav::OutputFormatContext::Order::interleaved, "write a GIF frame");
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
    libav::checkCall("open the GIF encoder", [&] { return avcodec_open2(d.encoder.get(), codec, nullptr); });

    d.output.emplace("gif", path, "create the GIF");
    CodecParametersPtr parameters = allocateCodecParameters();
    libav::checkCall("describe the GIF stream",
                     [&] { return avcodec_parameters_from_context(parameters.get(), d.encoder.get()); });
    d.output->addStream(*parameters, d.encoder->time_base, "add the GIF stream");
    d.output->openFile();
    d.output->writeHeader({{"loop", loops ? "0" : "-1"}}, "write the GIF header");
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
    libav::checkCall("time the last GIF frame",
                     [&] { return av_opt_set_int((*d.output)->priv_data, "final_delay", d.lastDelay, 0); });
    d.output->writeTrailer("finish the GIF");
    d.output->closeFile("close the GIF");
}

} // namespace Platform
