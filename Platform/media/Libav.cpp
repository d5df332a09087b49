#include "Platform/media/Libav.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace Platform::libav {
namespace {

thread_local std::string lastLoggedError;

void logHandler(void* context, int level, const char* format, va_list arguments) {
    if (level > AV_LOG_ERROR) return;
    char line[512];
    int prefix = 1;
    av_log_format_line2(context, level, format, arguments, line, sizeof line, &prefix);
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    lastLoggedError = std::move(text);
}

} // namespace

void installLogHandler() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_callback(logHandler); });
}

std::string errorText(int code) {
    char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buffer, sizeof buffer);
    std::string text(buffer);
    if (!lastLoggedError.empty()) {
        text += " (" + lastLoggedError + ")";
        lastLoggedError.clear();
    }
    return text;
}

int check(int code, const char* step) {
    if (code < 0) throw MediaError(step, errorText(code));
    return code;
}

std::vector<EncodedPacket> encode(AVCodecContext& context, const AVFrame* frame, const char* step) {
    std::vector<EncodedPacket> packets;
    check(avcodec_send_frame(&context, frame), step);
    for (;;) {
        PacketPtr packet(checkAllocated(av_packet_alloc(), step));
        int result = avcodec_receive_packet(&context, packet.get());
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) break;
        check(result, step);
        packet->time_base = context.time_base;
        packets.emplace_back(packet.release());
    }
    return packets;
}

} // namespace Platform::libav
