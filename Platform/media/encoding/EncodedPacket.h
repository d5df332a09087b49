#pragma once

// The two values that pass from an encoder to a muxer: one compressed packet, and the format of the stream its
// packets belong to. Neither exposes FFmpeg to its users; `native()` is for the media layer's own files.

#include "Platform/foundation/MediaTime.h"
#include "Platform/media/libav/LibavOwners.h"

#include <memory>

struct AVCodecParameters;

namespace Platform {

// One compressed packet with its times (in the time base of its stream). Owns its data; move-only.
class EncodedPacket {
public:
    EncodedPacket() = default;
    explicit EncodedPacket(AVPacket* adopted); // takes ownership
    EncodedPacket(EncodedPacket&&) noexcept = default;
    EncodedPacket& operator=(EncodedPacket&&) noexcept = default;

    bool isKeyFrame() const;
    int size() const;
    MediaTime presentationTime() const;
    MediaTime decodeTime() const;

    AVPacket* native() const { return packet_.get(); }

private:
    PacketPtr packet_;
};

// Codec parameters and packet time base of one stream, as a muxer needs them to add the stream. Copies share the
// same immutable parameters, so a value may be read from any thread.
class StreamFormat {
public:
    // Copies the parameters; `timeBaseNum / timeBaseDen` is the unit of the stream's packet times.
    // `nominalFrameDuration` is how long a video frame lasts when nothing follows it (the last frame).
    StreamFormat(const AVCodecParameters& parameters, int timeBaseNum, int timeBaseDen,
                 MediaTime nominalFrameDuration = MediaTime::invalid());

    const AVCodecParameters& native() const { return *parameters_; }
    int timeBaseNum() const { return timeBaseNum_; }
    int timeBaseDen() const { return timeBaseDen_; }
    MediaTime nominalFrameDuration() const { return nominalFrameDuration_; }
    bool isVideo() const;

private:
    std::shared_ptr<const AVCodecParameters> parameters_;
    int timeBaseNum_;
    int timeBaseDen_;
    MediaTime nominalFrameDuration_;
};

} // namespace Platform
