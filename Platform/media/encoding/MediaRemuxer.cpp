#include "Platform/media/encoding/MediaRemuxer.h"

#include "Platform/media/libav/InputFormatContext.h"
#include "Platform/media/libav/Libav.h"
#include "Platform/media/libav/OutputFormatContext.h"
#include "Platform/media/pictures/FrameSizeLimit.h"

#include <algorithm>
#include <vector>

namespace Platform {

namespace {

bool copies(const AVStream& stream, const AVOutputFormat& format) {
    auto type = stream.codecpar->codec_type;
    if (type != AVMEDIA_TYPE_VIDEO && type != AVMEDIA_TYPE_AUDIO && type != AVMEDIA_TYPE_SUBTITLE) return false;
    if (stream.disposition & AV_DISPOSITION_ATTACHED_PIC) return false;
    return avformat_query_codec(&format, stream.codecpar->codec_id, FF_COMPLIANCE_NORMAL) == 1;
}

// Each output stream keeps the input's parameters, orientation and language so the copy plays as the original.
void addCopiedStream(libav::OutputFormatContext& output, const AVStream& input) {
    AVStream& stream = output.addStream(*input.codecpar, input.time_base, "copy a stream's parameters");
    stream.codecpar->codec_tag = 0;
    stream.disposition = input.disposition;
    av_dict_copy(&stream.metadata, input.metadata, 0);
    for (int i = 0; i < input.nb_side_data; ++i) {
        const AVPacketSideData& side = input.side_data[i];
        uint8_t* data = libav::checkAllocated(av_stream_new_side_data(&stream, side.type, side.size), "copy side data");
        std::copy(side.data, side.data + side.size, data);
    }
}

} // namespace

void remuxMovie(const std::filesystem::path& source, const std::filesystem::path& destination,
                MediaMuxer::Container container) {
    libav::installLogHandler();
    // Through the one opener of media files: it refuses what is not a regular file and reaches nothing but files.
    InputFormatContext input = InputFormatContext::open(source);
    input.readStreamInfo(FrameSizeLimit::decoderPixels);
    const char* formatName = container == MediaMuxer::Container::quickTimeMovie ? "mov" : "mp4";
    libav::OutputFormatContext output(formatName, destination, "create the movie");

    std::vector<int> mapping(input->nb_streams, -1);
    int next = 0;
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        if (!copies(*input->streams[i], *output->oformat)) continue;
        addCopiedStream(output, *input->streams[i]);
        mapping[i] = next++;
    }
    if (next == 0) throw MediaError("copy the movie", "it holds no stream the container can carry");
    av_dict_copy(&output->metadata, input->metadata, 0);

    output.openFile();
    output.writeHeader({{"movflags", "+faststart"}}, "write the movie's header");

    PacketPtr packet = allocatePacket();
    for (;;) {
        libav::CallLog log;
        const int code = av_read_frame(input.get(), packet.get());
        if (code == AVERROR_EOF) break;
        if (code < 0) throw MediaError("read the movie", log.errorText(code));
        const int target = mapping[packet->stream_index];
        if (target < 0) {
            av_packet_unref(packet.get());
            continue;
        }
        output.stamp(*packet, target);
        packet->pos = -1;
        output.writePacket(*packet, libav::OutputFormatContext::Order::interleaved, "write a packet");
    }
    output.writeTrailer("finish the movie");
    output.closeFile("close the movie");
}

} // namespace Platform
