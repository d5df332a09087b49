#pragma once

#include "Platform/foundation/MediaTime.h"
#include "Platform/foundation/PixelBuffer.h"
#include "Platform/media/encoding/EncodedPacket.h"
#include "Platform/media/pictures/YuvPicture.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Platform {

// H.264 through libx264 from BGRA frames, for live capture and for export alike.
//
// Tuned for screen content arriving in real time: the "veryfast" preset with the "zerolatency" tune, so every frame
// leaves the encoder as a packet at once (no look-ahead, no frame reordering, no B-frames). That matters for a
// recording: a static screen sends about one frame a second, and any encoder delay would hold that many seconds
// of the take back from the file. Quality is x264's default constant-rate factor. Key frames come at least every
// `keyFrameInterval` of media time, however irregular the frame rate, so a reader can seek and a cut-off file can
// be decoded from any fragment on.
//
// Colour: frames are sRGB. With `bt709` the conversion to YCbCr uses the BT.709 matrix and the stream is tagged
// BT.709 (primaries, transfer, matrix, limited range). `untagged` writes no colour tags and converts with the
// BT.601 matrix, which is what FFmpeg's readers (ours included) assume for untagged video.
//
// Cost: a frame that tells what changed since the frame encoded before (`PixelBuffer::changes`, as the screen stream
// sets it) is converted only where it changed, with the same bytes as a whole conversion, and x264 is told which
// macroblocks are as before, so it skips them without looking; a frame encoded again converts nothing.
//
// libx264 is driven directly rather than through libavcodec, whose wrapper has no way to pass that per-macroblock
// hint; the settings are those the wrapper would make, and the stream is byte for byte what it would write.
//
// Not thread-safe: one thread at a time. Every call blocks while it converts and encodes.
class VideoEncoder {
public:
    enum class ColorTags { untagged, bt709 };

    struct Settings {
        int width = 0;              // even, at least 2
        int height = 0;             // even, at least 2
        int expectedFrameRate = 30; // a hint for rate control; frames may come at any pace
        ColorTags colorTags = ColorTags::untagged;
        MediaTime keyFrameInterval = MediaTime(2, 1);
        // Encoder threads; 0 lets x264 choose from the processors it may use. x264 stays deterministic for any
        // fixed count, so a fixed count makes the bytes independent of the machine's load and affinity.
        int threads = 0;
        // For a file made offline rather than live: an average bit rate in bits per second in place of the
        // constant-rate factor, and no zero-latency tuning, so x264 looks ahead and spreads frames over every
        // processor it may use (`threads` 0), handing packets out a few frames late.
        std::optional<std::int64_t> averageBitRate = {};
        // For such a file: at most this many bytes of pictures held by x264 at once (its frame threads and its
        // look-ahead), so a large picture costs no more memory than a few small ones; 0 leaves both to x264.
        std::int64_t pictureBytesInFlight = 0;
    };

    // Opens the encoder; throws MediaError (an odd or empty size fails here too).
    explicit VideoEncoder(Settings settings);
    ~VideoEncoder();
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    const Settings& settings() const;
    StreamFormat streamFormat() const;

    // Encodes one frame shown at `time` on the track's time line (zero is the track's start). A frame of another
    // size is scaled to the encoder's. A time that is not later than the previous frame's (after rounding to the
    // stream's time base) skips the frame. The frame is let go of once converted, before x264 encodes it: a live
    // take's first frames are slow to encode, and the screen's picture need not wait for that. Returns the packets
    // that became ready; throws MediaError.
    std::vector<EncodedPacket> encode(PixelBuffer frame, MediaTime time);
    // The same for a picture already in the stream's own form, which x264 takes as it is: nothing is converted.
    // Only for `bt709` streams of the picture's own size; anything else throws MediaError.
    std::vector<EncodedPacket> encode(const YuvPicture& picture, MediaTime time);
    // Drains the encoder; nothing may be encoded afterwards.
    std::vector<EncodedPacket> finish();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace Platform
