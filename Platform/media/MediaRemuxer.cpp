#include "Platform/media/MediaRemuxer.h"

#include "Platform/InputFormatContext.h"
#include "Platform/media/Libav.h"

#include <vector>

namespace Platform {

namespace {

struct FreeDictionary {
    void operator()(AVDictionary* dictionary) const { av_dict_free(&dictionary); }
};

bool copies(const AVStream& stream, const AVOutputFormat& format) {
    auto type = stream.codecpar->codec_type;
    if (type != AVMEDIA_TYPE_VIDEO && type != AVMEDIA_TYPE_AUDIO && type != AVMEDIA_TYPE_SUBTITLE) return false;
    if (stream.disposition & AV_DISPOSITION_ATTACHED_PIC) return false;
    return avformat_query_codec(&format, stream.codecpar->codec_id, FF_COMPLIANCE_NORMAL) == 1;
}

// Each output stream keeps the input's parameters, orientation and language so the copy plays as the original.
void addCopiedStream(AVFormatContext& output, const AVStream& input) {
    AVStream* stream = libav::checkAllocated(avformat_new_stream(&output, nullptr), "add a stream");
    libav::check(avcodec_parameters_copy(stream->codecpar, input.codecpar), "copy a stream's parameters");
    stream->codecpar->codec_tag = 0;
    stream->time_base = input.time_base;
    stream->disposition = input.disposition;
    av_dict_copy(&stream->metadata, input.metadata, 0);
    for (int i = 0; i < input.nb_side_data; ++i) {
        const AVPacketSideData& side = input.side_data[i];
        uint8_t* data = libav::checkAllocated(av_stream_new_side_data(stream, side.type, side.size), "copy side data");
        std::copy(side.data, side.data + side.size, data);
    }
}

} // namespace

void remuxMovie(const std::filesystem::path& source, const std::filesystem::path& destination,
                MediaMuxer::Container container) {
    libav::installLogHandler();
    // Through the one opener of media files: it refuses what is not a regular file and reaches nothing but files.
    InputFormatContext input = InputFormatContext::open(source);
    input.readStreamInfo();
    const char* formatName = container == MediaMuxer::Container::quickTimeMovie ? "mov" : "mp4";
    AVFormatContext* rawOutput = nullptr;
    libav::check(avformat_alloc_output_context2(&rawOutput, nullptr, formatName, destination.c_str()),
                 "create the movie");
    OutputFormatPtr output(rawOutput);

    std::vector<int> mapping(input->nb_streams, -1);
    int next = 0;
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        if (!copies(*input->streams[i], *output->oformat)) continue;
        addCopiedStream(*output, *input->streams[i]);
        mapping[i] = next++;
    }
    if (next == 0) throw MediaError("copy the movie", "it holds no stream the container can carry");
    av_dict_copy(&output->metadata, input->metadata, 0);

    int code = avio_open(&output->pb, destination.c_str(), AVIO_FLAG_WRITE);
    if (code < 0) throw MediaError("create", destination, code);
    AVDictionary* options = nullptr;
    av_dict_set(&options, "movflags", "+faststart", 0);
    std::unique_ptr<AVDictionary, FreeDictionary> ownedOptions;
    code = avformat_write_header(output.get(), &options);
    ownedOptions.reset(options);
    libav::check(code, "write the movie's header");

    PacketPtr packet = allocatePacket();
    while ((code = av_read_frame(input.get(), packet.get())) >= 0) {
        int target = mapping[packet->stream_index];
        if (target < 0) {
            av_packet_unref(packet.get());
            continue;
        }
        av_packet_rescale_ts(packet.get(), input->streams[packet->stream_index]->time_base,
                             output->streams[target]->time_base);
        packet->stream_index = target;
        packet->pos = -1;
        libav::check(av_interleaved_write_frame(output.get(), packet.get()), "write a packet");
    }
    if (code != AVERROR_EOF) libav::check(code, "read the movie");
    libav::check(av_write_trailer(output.get()), "finish the movie");
    libav::check(avio_closep(&output->pb), "close the movie");
}

} // namespace Platform
