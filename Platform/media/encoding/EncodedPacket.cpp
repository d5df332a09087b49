#include "Platform/media/encoding/EncodedPacket.h"

#include "Platform/media/libav/Libav.h"

namespace Platform {
namespace {

MediaTime packetTime(const AVPacket* packet, int64_t value) {
    if (!packet || value == AV_NOPTS_VALUE || packet->time_base.num <= 0) return MediaTime::invalid();
    return MediaTime(value * packet->time_base.num, packet->time_base.den);
}

} // namespace

EncodedPacket::EncodedPacket(AVPacket* adopted) : packet_(adopted) {}

bool EncodedPacket::isKeyFrame() const { return packet_ && (packet_->flags & AV_PKT_FLAG_KEY); }
int EncodedPacket::size() const { return packet_ ? packet_->size : 0; }
MediaTime EncodedPacket::presentationTime() const { return packetTime(packet_.get(), packet_ ? packet_->pts : 0); }
MediaTime EncodedPacket::decodeTime() const { return packetTime(packet_.get(), packet_ ? packet_->dts : 0); }

StreamFormat::StreamFormat(const AVCodecParameters& parameters, int timeBaseNum, int timeBaseDen,
                           MediaTime nominalFrameDuration)
    : timeBaseNum_(timeBaseNum), timeBaseDen_(timeBaseDen), nominalFrameDuration_(nominalFrameDuration) {
    AVCodecParameters* copy = libav::checkAllocated(avcodec_parameters_alloc(), "copy codec parameters");
    std::shared_ptr<AVCodecParameters> owned(copy, [](AVCodecParameters* p) { avcodec_parameters_free(&p); });
    libav::checkCall("copy codec parameters", [&] { return avcodec_parameters_copy(copy, &parameters); });
    parameters_ = std::move(owned);
}

bool StreamFormat::isVideo() const { return parameters_->codec_type == AVMEDIA_TYPE_VIDEO; }

} // namespace Platform
