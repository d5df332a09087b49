#include "Platform/media/GifWriter.h"

#include "Platform/media/Libav.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
}

#include <algorithm>
#include <string>

namespace Platform {

namespace {

struct FreeInOut {
    void operator()(AVFilterInOut* list) const { avfilter_inout_free(&list); }
};

struct Graph {
    FilterGraphPtr graph;
    std::vector<AVFilterContext*> sources;
    AVFilterContext* sink = nullptr;
};

AVFilterContext* makeSource(AVFilterGraph& graph, const std::string& name, int width, int height,
                            AVPixelFormat format) {
    std::string arguments = "video_size=" + std::to_string(width) + "x" + std::to_string(height) +
                            ":pix_fmt=" + std::to_string(int(format)) + ":time_base=1/100:pixel_aspect=1/1";
    AVFilterContext* source = nullptr;
    libav::check(avfilter_graph_create_filter(&source, avfilter_get_by_name("buffer"), name.c_str(), arguments.c_str(),
                                              nullptr, &graph),
                 "create a filter source");
    return source;
}

// `description` reads from the labelled sources and writes to one sink.
Graph makeGraph(const std::string& description, const std::vector<std::pair<std::string, AVPixelFormat>>& inputs,
                std::vector<std::pair<int, int>> sizes) {
    Graph result{FilterGraphPtr(libav::checkAllocated(avfilter_graph_alloc(), "create a filter graph")), {}, nullptr};
    AVFilterGraph& graph = *result.graph;
    graph.nb_threads = 1;
    AVFilterInOut* outputs = nullptr;
    for (size_t i = 0; i < inputs.size(); ++i) {
        AVFilterContext* source = makeSource(graph, inputs[i].first, sizes[i].first, sizes[i].second, inputs[i].second);
        result.sources.push_back(source);
        AVFilterInOut* link = libav::checkAllocated(avfilter_inout_alloc(), "create a filter link");
        link->name = av_strdup(inputs[i].first.c_str());
        link->filter_ctx = source;
        link->pad_idx = 0;
        link->next = outputs;
        outputs = link;
    }
    libav::check(
        avfilter_graph_create_filter(&result.sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr, &graph),
        "create a filter sink");
    AVFilterInOut* sinkLink = libav::checkAllocated(avfilter_inout_alloc(), "create a filter link");
    sinkLink->name = av_strdup("out");
    sinkLink->filter_ctx = result.sink;
    std::string full = description + "[out]";
    int code = avfilter_graph_parse_ptr(&graph, full.c_str(), &sinkLink, &outputs, nullptr);
    FreeInOut{}(sinkLink);
    FreeInOut{}(outputs);
    libav::check(code, "build a filter graph");
    libav::check(avfilter_graph_config(&graph, nullptr), "configure a filter graph");
    return result;
}

FramePtr frameOf(const PixelBuffer& buffer, int64_t pts) {
    FramePtr frame = allocateFrame();
    frame->format = AV_PIX_FMT_BGRA;
    frame->width = buffer.width;
    frame->height = buffer.height;
    libav::check(av_frame_get_buffer(frame.get(), 0), "allocate a frame");
    for (int y = 0; y < buffer.height; ++y)
        std::copy_n(buffer.row(y), buffer.width * 4, frame->data[0] + std::size_t(y) * frame->linesize[0]);
    frame->pts = pts;
    return frame;
}

FramePtr pull(AVFilterContext* sink) {
    FramePtr frame = allocateFrame();
    int code = av_buffersink_get_frame(sink, frame.get());
    if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return nullptr;
    libav::check(code, "filter a frame");
    return frame;
}

} // namespace

struct GifWriter::Impl {
    int width;
    int height;
    Graph paletteGraph;
    int64_t paletteCount = 0;
    FramePtr palette;
    Graph useGraph;
    CodecContextPtr encoder;
    OutputFormatPtr output;
    int64_t nextPts = 0;
    int64_t appended = 0;
    int lastDelay = 1;
    std::vector<int> delays;

    void writePackets(std::vector<EncodedPacket> packets) {
        for (auto& packet : packets) {
            AVPacket* native = packet.native();
            av_packet_rescale_ts(native, encoder->time_base, output->streams[0]->time_base);
            native->stream_index = 0;
            libav::check(av_interleaved_write_frame(output.get(), native), "write a GIF frame");
        }
    }

    void drainUse() {
        while (FramePtr mapped = pull(useGraph.sink)) {
            int delay = delays.empty() ? 1 : delays.front();
            if (!delays.empty()) delays.erase(delays.begin());
            mapped->pts = nextPts;
            mapped->pkt_duration = delay;
            nextPts += delay;
            auto packets = libav::encode(*encoder, mapped.get(), "encode a GIF frame");
            for (auto& packet : packets) packet.native()->duration = delay;
            writePackets(std::move(packets));
        }
    }
};

GifWriter::GifWriter(int width, int height) : impl_(std::make_unique<Impl>()) {
    libav::installLogHandler();
    impl_->width = width;
    impl_->height = height;
    impl_->paletteGraph = makeGraph("[in]palettegen=stats_mode=full", {{"in", AV_PIX_FMT_BGRA}}, {{width, height}});
}

GifWriter::~GifWriter() = default;

void GifWriter::addPaletteFrame(const PixelBuffer& frame) {
    FramePtr input = frameOf(frame, impl_->paletteCount++);
    libav::check(av_buffersrc_add_frame(impl_->paletteGraph.sources[0], input.get()), "gather a frame's colours");
}

void GifWriter::open(const std::filesystem::path& path, bool loops) {
    Impl& d = *impl_;
    libav::check(av_buffersrc_add_frame(d.paletteGraph.sources[0], nullptr), "finish the palette");
    d.palette = pull(d.paletteGraph.sink);
    if (!d.palette) throw MediaError("make the GIF palette", "no frames were given");
    d.useGraph = makeGraph("[in][pal]paletteuse=dither=sierra2_4a",
                           {{"in", AV_PIX_FMT_BGRA}, {"pal", AVPixelFormat(d.palette->format)}},
                           {{d.width, d.height}, {d.palette->width, d.palette->height}});
    d.palette->pts = 0;
    libav::check(av_buffersrc_add_frame_flags(d.useGraph.sources[1], d.palette.get(), AV_BUFFERSRC_FLAG_KEEP_REF),
                 "use the GIF palette");
    libav::check(av_buffersrc_add_frame(d.useGraph.sources[1], nullptr), "use the GIF palette");

    const AVCodec* codec = libav::checkAllocated(avcodec_find_encoder(AV_CODEC_ID_GIF), "find the GIF encoder");
    d.encoder.reset(libav::checkAllocated(avcodec_alloc_context3(codec), "create the GIF encoder"));
    d.encoder->width = d.width;
    d.encoder->height = d.height;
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

void GifWriter::append(const PixelBuffer& frame, int delayCentiseconds) {
    Impl& d = *impl_;
    d.lastDelay = std::max(delayCentiseconds, 1);
    d.delays.push_back(d.lastDelay);
    FramePtr input = frameOf(frame, d.appended++);
    libav::check(av_buffersrc_add_frame(d.useGraph.sources[0], input.get()), "map a frame onto the palette");
    d.drainUse();
}

void GifWriter::finish() {
    Impl& d = *impl_;
    libav::check(av_buffersrc_add_frame(d.useGraph.sources[0], nullptr), "finish the frames");
    d.drainUse();
    d.writePackets(libav::encode(*d.encoder, nullptr, "finish the GIF"));
    // The muxer times each frame by the next one's start; the last has none, so its delay is said outright.
    libav::check(av_opt_set_int(d.output->priv_data, "final_delay", d.lastDelay, 0), "time the last GIF frame");
    libav::check(av_write_trailer(d.output.get()), "finish the GIF");
    libav::check(avio_closep(&d.output->pb), "close the GIF");
}

} // namespace Platform
