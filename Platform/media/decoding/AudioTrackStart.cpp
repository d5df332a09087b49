#include "Platform/media/decoding/AudioTrackStart.h"

#include "Platform/foundation/PlatformLog.h"
#include "Platform/media/libav/InputFormatContext.h"
#include "Platform/media/libav/Libav.h"
#include "Platform/media/pictures/FrameSizeLimit.h"

namespace Platform {

std::optional<double> audioTrackStartSeconds(const std::filesystem::path& file, int audioTrackIndex) {
    try {
        auto input = InputFormatContext::open(file);
        input.readStreamInfo(FrameSizeLimit::decoderPixels);
        int seen = 0;
        for (unsigned i = 0; i < input->nb_streams; ++i) {
            const AVStream* stream = input->streams[i];
            if (stream->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) continue;
            if (seen++ != audioTrackIndex) continue;
            if (stream->start_time == AV_NOPTS_VALUE) return std::nullopt;
            return double(stream->start_time) * av_q2d(stream->time_base);
        }
    } catch (const std::exception& error) {
        qCWarning(platformLog, "no start time for audio track %d of %s: %s", audioTrackIndex, file.c_str(),
                  error.what());
    }
    return std::nullopt;
}

} // namespace Platform
