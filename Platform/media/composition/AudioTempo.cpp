#include "Platform/media/composition/AudioTempo.h"

#include "Platform/media/libav/Libav.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
}

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>

namespace Platform {
namespace {

constexpr double slowestStage = 0.5;
constexpr double fastestStage = 100.0;

// Always with a point: the filter's option parser does not follow the user's locale.
std::string number(double value) {
    char text[64];
    auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

} // namespace

std::vector<double> AudioTempo::stages(double tempo) {
    std::vector<double> result;
    while (tempo < slowestStage) {
        result.push_back(slowestStage);
        tempo /= slowestStage;
    }
    while (tempo > fastestStage) {
        result.push_back(fastestStage);
        tempo /= fastestStage;
    }
    result.push_back(tempo);
    return result;
}

struct AudioTempo::Impl {
    FilterGraphPtr graph{avfilter_graph_alloc()};
    AVFilterContext* source = nullptr;
    AVFilterContext* sink = nullptr;
    int sampleRate = 0;
    int channels = 0;
    std::int64_t pushed = 0;
    FramePtr frame = allocateFrame();

    AVFilterContext* create(const char* filter, const std::string& name, const std::string& arguments) {
        const char* step = "build the tempo filter";
        AVFilterContext* context = nullptr;
        libav::checkCall(step, [&] {
            return avfilter_graph_create_filter(&context, avfilter_get_by_name(filter), name.c_str(),
                                                arguments.empty() ? nullptr : arguments.c_str(), nullptr, graph.get());
        });
        return context;
    }

    void build(double tempo) {
        const char* step = "build the tempo filter";
        libav::checkAllocated(graph.get(), step);
        AVChannelLayout layout{};
        av_channel_layout_default(&layout, channels);
        char layoutName[128] = {};
        av_channel_layout_describe(&layout, layoutName, sizeof layoutName);
        av_channel_layout_uninit(&layout);
        source = create("abuffer", "in",
                        "sample_rate=" + std::to_string(sampleRate) + ":sample_fmt=flt:channel_layout=" + layoutName +
                            ":time_base=1/" + std::to_string(sampleRate));
        sink = create("abuffersink", "out", "");
        AVFilterContext* previous = source;
        int index = 0;
        for (double stage : stages(tempo)) {
            AVFilterContext* next = create("atempo", "tempo" + std::to_string(index++), "tempo=" + number(stage));
            libav::checkCall(step, [&] { return avfilter_link(previous, 0, next, 0); });
            previous = next;
        }
        libav::checkCall(step, [&] { return avfilter_link(previous, 0, sink, 0); });
        libav::checkCall(step, [&] { return avfilter_graph_config(graph.get(), nullptr); });
    }
};

AudioTempo::AudioTempo(double tempo, int sampleRate, int channels) : impl_(std::make_unique<Impl>()) {
    if (!(tempo > 0) || !std::isfinite(tempo) || sampleRate <= 0 || channels <= 0)
        throw std::invalid_argument("an unusable tempo");
    impl_->sampleRate = sampleRate;
    impl_->channels = channels;
    impl_->build(tempo);
}

AudioTempo::~AudioTempo() = default;

void AudioTempo::push(const std::vector<float>& interleaved) {
    const char* step = "change the tempo";
    int frames = int(interleaved.size() / std::size_t(impl_->channels));
    if (frames <= 0) return;
    FramePtr frame = allocateFrame();
    frame->format = AV_SAMPLE_FMT_FLT;
    frame->sample_rate = impl_->sampleRate;
    av_channel_layout_default(&frame->ch_layout, impl_->channels);
    frame->nb_samples = frames;
    frame->pts = impl_->pushed;
    libav::checkCall(step, [&] { return av_frame_get_buffer(frame.get(), 0); });
    std::copy(interleaved.begin(), interleaved.begin() + std::ptrdiff_t(frames) * impl_->channels,
              reinterpret_cast<float*>(frame->data[0]));
    impl_->pushed += frames;
    libav::checkCall(step, [&] { return av_buffersrc_add_frame(impl_->source, frame.get()); });
}

void AudioTempo::finish() {
    // Ending the input cannot fail in a way that matters: the output simply ends.
    int status = av_buffersrc_add_frame(impl_->source, nullptr);
    (void)status;
}

int AudioTempo::pull(std::vector<float>& out) {
    int total = 0;
    for (;;) {
        int status = av_buffersink_get_frame(impl_->sink, impl_->frame.get());
        if (status < 0) return total; // wants more input, or ended
        auto* samples = reinterpret_cast<const float*>(impl_->frame->data[0]);
        out.insert(out.end(), samples, samples + std::ptrdiff_t(impl_->frame->nb_samples) * impl_->channels);
        total += impl_->frame->nb_samples;
        av_frame_unref(impl_->frame.get());
    }
}

} // namespace Platform
