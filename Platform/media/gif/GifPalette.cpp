#include "Platform/media/gif/GifPalette.h"

#include "Platform/media/libav/Libav.h"
#include "Platform/media/libav/LibavOwners.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
}

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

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
    libav::checkCall("create a filter source", [&] {
        return avfilter_graph_create_filter(&source, avfilter_get_by_name("buffer"), name.c_str(), arguments.c_str(),
                                            nullptr, &graph);
    });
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
    libav::checkCall("create a filter sink", [&] {
        return avfilter_graph_create_filter(&result.sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr,
                                            &graph);
    });
    AVFilterInOut* sinkLink = libav::checkAllocated(avfilter_inout_alloc(), "create a filter link");
    sinkLink->name = av_strdup("out");
    sinkLink->filter_ctx = result.sink;
    std::string full = description + "[out]";
    libav::checkCall("build a filter graph", [&] {
        const int status = avfilter_graph_parse_ptr(&graph, full.c_str(), &sinkLink, &outputs, nullptr);
        FreeInOut{}(sinkLink);
        FreeInOut{}(outputs);
        return status;
    });
    libav::checkCall("configure a filter graph", [&] { return avfilter_graph_config(&graph, nullptr); });
    return result;
}

// A frame of the buffer's size and format, without pixels yet.
FramePtr frameLike(const PixelBuffer& buffer, int64_t pts) {
    FramePtr frame = allocateFrame();
    frame->format = AV_PIX_FMT_BGRA;
    frame->width = buffer.width;
    frame->height = buffer.height;
    frame->pts = pts;
    return frame;
}

// A copy of the buffer's pixels, for a filter that writes into its input.
FramePtr frameOf(const PixelBuffer& buffer, int64_t pts) {
    FramePtr frame = frameLike(buffer, pts);
    libav::checkCall("allocate a frame", [&] { return av_frame_get_buffer(frame.get(), 0); });
    for (int y = 0; y < buffer.height; ++y)
        std::copy_n(buffer.row(y), buffer.width * 4, frame->data[0] + std::size_t(y) * frame->linesize[0]);
    return frame;
}

// The buffer's pixels lent to a filter, held for as long as the filter keeps the frame. `flags` says whether the
// filter may write them.
FramePtr lentFrame(const PixelBuffer& buffer, int64_t pts, int flags = AV_BUFFER_FLAG_READONLY) {
    FramePtr frame = frameLike(buffer, pts);
    auto keep = std::make_unique<PixelBuffer>(buffer);
    frame->buf[0] = av_buffer_create(
        buffer.bytes.get(), buffer.bytesPerRow * buffer.height,
        [](void* opaque, uint8_t*) { delete static_cast<PixelBuffer*>(opaque); }, keep.get(), flags);
    if (!frame->buf[0]) throw std::bad_alloc();
    keep.release();
    frame->data[0] = buffer.bytes.get();
    frame->linesize[0] = buffer.bytesPerRow;
    return frame;
}

FramePtr pull(AVFilterContext* sink) {
    FramePtr frame = allocateFrame();
    libav::CallLog log;
    const int code = av_buffersink_get_frame(sink, frame.get());
    if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return nullptr;
    if (code < 0) throw MediaError("filter a frame", log.errorText(code));
    return frame;
}

std::shared_ptr<AVFrame> shared(FramePtr frame) { return std::shared_ptr<AVFrame>(frame.release(), FrameFree{}); }

} // namespace

struct GifPalette::Builder::Impl {
    int width;
    int height;
    Graph graph;
    int64_t added = 0;
};

GifPalette::Builder::Builder(int width, int height) : impl_(std::make_unique<Impl>()) {
    libav::installLogHandler();
    impl_->width = width;
    impl_->height = height;
    impl_->graph = makeGraph("[in]palettegen=stats_mode=full", {{"in", AV_PIX_FMT_BGRA}}, {{width, height}});
}

GifPalette::Builder::~Builder() = default;

void GifPalette::Builder::add(const PixelBuffer& frame) {
    FramePtr input = lentFrame(frame, impl_->added++);
    // Pushed through at once: a frame merely queued would wait, with every frame after it, until the palette is
    // asked for, holding the whole clip in memory.
    libav::checkCall("gather a frame's colours", [&] {
        return av_buffersrc_add_frame_flags(impl_->graph.sources[0], input.get(), AV_BUFFERSRC_FLAG_PUSH);
    });
}

GifPalette GifPalette::Builder::finish() {
    libav::checkCall("finish the palette", [&] { return av_buffersrc_add_frame(impl_->graph.sources[0], nullptr); });
    FramePtr palette = pull(impl_->graph.sink);
    if (!palette) throw MediaError("make the GIF palette", "no frames were given");
    palette->pts = 0;
    return GifPalette(shared(std::move(palette)), impl_->width, impl_->height);
}

GifPalette::GifPalette(std::shared_ptr<const AVFrame> palette, int width, int height)
    : palette_(std::move(palette)), width_(width), height_(height) {}

struct GifPalette::Mapper::Impl {
    Graph graph;
    int64_t mapped = 0;
};

GifPalette::Mapper::Mapper(const GifPalette& palette) : impl_(std::make_unique<Impl>()) {
    libav::installLogHandler();
    const AVFrame& colours = *palette.palette_;
    impl_->graph = makeGraph("[in][pal]paletteuse=dither=sierra2_4a",
                             {{"in", AV_PIX_FMT_BGRA}, {"pal", AVPixelFormat(colours.format)}},
                             {{palette.width_, palette.height_}, {colours.width, colours.height}});
    FramePtr copy(libav::checkAllocated(av_frame_clone(&colours), "use the GIF palette"));
    libav::checkCall("use the GIF palette",
                     [&] { return av_buffersrc_add_frame(impl_->graph.sources[1], copy.get()); });
    libav::checkCall("use the GIF palette", [&] { return av_buffersrc_add_frame(impl_->graph.sources[1], nullptr); });
}

GifPalette::Mapper::~Mapper() = default;

GifIndexedFrame GifPalette::Mapper::map(PixelBuffer frame) {
    // The dithering writes into the frame it maps: pixels nobody else holds are handed over, others copied.
    std::int64_t pts = impl_->mapped++;
    FramePtr input = frame.bytes.use_count() == 1 ? lentFrame(frame, pts, 0) : frameOf(frame, pts);
    libav::checkCall("map a frame onto the palette",
                     [&] { return av_buffersrc_add_frame(impl_->graph.sources[0], input.get()); });
    FramePtr mapped = pull(impl_->graph.sink);
    if (!mapped) throw MediaError("map a frame onto the palette", "the filter kept the frame");
    return {shared(std::move(mapped))};
}

} // namespace Platform
