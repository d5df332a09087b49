#include "Platform/media/libav/OutputFormatContext.h"

namespace Platform::libav {

OutputFormatContext::OutputFormatContext(const char* formatName, std::filesystem::path path, const char* step)
    : path_(std::move(path)) {
    installLogHandler();
    checkCall(step, [&] { return avformat_alloc_output_context2(&context_, nullptr, formatName, nullptr); });
}

OutputFormatContext::~OutputFormatContext() {
    if (ownsFile_) avio_closep(&context_->pb);
    avformat_free_context(context_);
}

AVStream& OutputFormatContext::addStream(const AVCodecParameters& parameters, AVRational packetTimeBase,
                                         const char* step) {
    AVStream* stream = checkAllocated(avformat_new_stream(context_, nullptr), step);
    checkCall(step, [&] { return avcodec_parameters_copy(stream->codecpar, &parameters); });
    stream->time_base = packetTimeBase;
    packetTimeBases_.push_back(packetTimeBase);
    return *stream;
}

void OutputFormatContext::openFile() {
    nameURL("create the file");
    const int code = avio_open(&context_->pb, path_.c_str(), AVIO_FLAG_WRITE);
    if (code < 0) throw MediaError("create", path_, code);
    ownsFile_ = true;
}

void OutputFormatContext::nameURL(const char* step) {
    av_freep(&context_->url);
    context_->url = checkAllocated(av_strdup(path_.c_str()), step);
}

void OutputFormatContext::useIO(AVIOContext* io) {
    context_->pb = io;
    context_->flags |= AVFMT_FLAG_CUSTOM_IO;
}

void OutputFormatContext::writeHeader(Options options, const char* step) {
    AVDictionary* dictionary = nullptr;
    for (const auto& [key, value] : options) av_dict_set(&dictionary, key, value, 0);
    checkCall(step, [&] {
        const int status = avformat_write_header(context_, &dictionary);
        av_dict_free(&dictionary);
        return status;
    });
}

void OutputFormatContext::stamp(AVPacket& packet, int stream) const {
    const AVRational streamTimeBase = context_->streams[stream]->time_base;
    av_packet_rescale_ts(&packet, packetTimeBases_[std::size_t(stream)], streamTimeBase);
    packet.stream_index = stream;
    packet.time_base = streamTimeBase;
}

void OutputFormatContext::writePacket(AVPacket& packet, Order order, const char* step) {
    checkCall(step, [&] {
        return order == Order::interleaved ? av_interleaved_write_frame(context_, &packet)
                                           : av_write_frame(context_, &packet);
    });
}

void OutputFormatContext::flush(const char* step) {
    checkCall(step, [&] { return av_write_frame(context_, nullptr); });
}

void OutputFormatContext::writeTrailer(const char* step) {
    checkCall(step, [&] { return av_write_trailer(context_); });
}

void OutputFormatContext::closeFile(const char* step) {
    if (!ownsFile_) return;
    ownsFile_ = false;
    checkCall(step, [&] { return avio_closep(&context_->pb); });
}

} // namespace Platform::libav
