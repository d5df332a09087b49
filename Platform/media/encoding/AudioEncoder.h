#pragma once

#include "Platform/foundation/AudioBuffer.h"
#include "Platform/foundation/MediaTime.h"
#include "Platform/media/encoding/EncodedPacket.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Platform {

// AAC-LC (FFmpeg's encoder) from PCM buffers of any length, format, channel count and rate, for live capture and
// for export alike.
//
// Buffers are converted to the encoder's format and collected in a FIFO that hands the encoder whole frames of
// 1024 samples. Each buffer says where it belongs on the track's time line, and the encoder keeps the track in
// step with it: a buffer more than `resyncTolerance` later than the samples so far is preceded by silence (a
// dropped buffer or a stall keeps its length), and the part of a buffer that overlaps earlier samples by more than
// that is dropped (a pause cut out of the time line). Smaller differences are clock jitter and are absorbed, so
// continuous audio stays continuous.
//
// Every track starts at zero, like the video it goes with, whenever its first buffer comes: the first packet
// carries the encoder's priming (1024 samples, about 21 ms) and starts at zero, silence follows up to the first
// buffer, and samples that fall before the end of the priming are trimmed. So no packet has a negative time, and
// a file whose index is written before any audio arrives still places the audio right.
//
// Not thread-safe: one thread at a time. Every call blocks while it encodes.
class AudioEncoder {
public:
    struct Settings {
        int sampleRate = 48000;
        int channels = 1;
        int bitRate = 96000; // bits per second
    };

    static constexpr MediaTime resyncTolerance = MediaTime(20, 1000);

    // Opens the encoder; throws MediaError.
    explicit AudioEncoder(Settings settings);
    ~AudioEncoder();
    AudioEncoder(const AudioEncoder&) = delete;
    AudioEncoder& operator=(const AudioEncoder&) = delete;

    const Settings& settings() const;
    StreamFormat streamFormat() const;

    // Adds a buffer whose first frame belongs at `time` on the track's time line (zero is the track's start; the
    // buffer's own presentation time is not looked at). Returns the packets that became ready; throws MediaError.
    std::vector<EncodedPacket> encode(const AudioBuffer& buffer, MediaTime time);
    // Encodes what is left in the FIFO (as a short last frame, so the track ends on its last sample) and drains
    // the encoder.
    std::vector<EncodedPacket> finish();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace Platform
