#pragma once

// Reads the sound of one audio track of a media file as interleaved 32-bit float, at the sample rate and channel
// count the caller asks for, chunk by chunk, on the file's own time line.
//
// Times are kept, not just samples: the first frame `read` returns lies at the start position, and frame n after
// it at start + n / sampleRate seconds of the file. Where the track has no sound for a while (it starts after the
// start position, its packets leave a gap, a damaged packet is skipped) the stretch is written as silence of the
// same length, and samples that overlap ones already written are dropped, so every later sample stays at its own
// time. Differences below 2 ms are taken as timestamp rounding and absorbed. The output ends with the track's last
// sample (nothing is padded after it); a movie cut off by a crash ends at its last readable packet.
//
// The end of the file is told apart from a fault of it: a packet that will not decode (its stretch is silence and
// the track goes on) or a read error (the track ends there). `read` gives what could be read either way, so
// playback keeps it; the fault is logged, and `fault` tells a caller that would keep the sound, or hand it on as the
// whole track, that it is not.
//
// Mono is spread to every output channel at full level and stereo folded to mono as the mean of both sides; other
// layouts are mixed by the resampler's standard matrix.
//
// Every call blocks on reading and decoding: use it off the main thread. One decoder belongs to one thread at a
// time; a moved-from decoder may only be destroyed or assigned to.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Platform {

class AudioTrackDecoder {
public:
    struct OutputFormat {
        int sampleRate = 48000;
        int channels = 2;
    };

    // How many audio tracks the file has. Throws MediaError when it cannot be opened.
    static int audioTrackCount(const std::filesystem::path& file);

    // Opens the file's audio track number `audioTrackIndex`, counted from 0 among its audio tracks in file order,
    // positioned at `startSeconds` (negative counts as 0). Throws MediaError when the file cannot be opened, has no
    // such track or its decoder cannot be opened; std::invalid_argument for a rate or channel count outside
    // 1…384,000 and 1…64 or a start that is not finite.
    AudioTrackDecoder(const std::filesystem::path& file, int audioTrackIndex, OutputFormat format,
                      double startSeconds = 0);
    ~AudioTrackDecoder();
    AudioTrackDecoder(AudioTrackDecoder&&) noexcept;
    AudioTrackDecoder& operator=(AudioTrackDecoder&&) noexcept;

    // The next `maxFrames` frames (maxFrames × channels samples), fewer only where the track ends; empty once it
    // has ended. A read error of the file ends the track there (see `fault`). Throws MediaError only when the
    // resampler fails.
    std::vector<float> read(int maxFrames);

    // What kept the sound read so far from being the file's whole track, since the decoder was made: the first
    // fault met, in the media library's words, and whether a read error ended the track early. A file that simply
    // ends, even inside a packet or a fragment's header (a crash cut it off there), has no fault.
    struct Fault {
        std::string message;
        bool endedEarly = false;

        bool operator==(const Fault&) const = default;
    };
    const std::optional<Fault>& fault() const;

    // Continues from `seconds` instead (negative counts as 0); the next `read` starts there. Cheap when the
    // position moves forward by a little, a seek of the file otherwise. Throws std::invalid_argument for a time
    // that is not finite, MediaError when the file cannot be read again.
    void seek(double seconds);

    // Seconds on the file's time line of the next frame `read` returns.
    double position() const;
    // Frames on the file's time line, in the output rate, of the next frame `read` returns.
    std::int64_t positionFrames() const;

    const OutputFormat& format() const;
    // The track as stored: its own rate and channel count.
    int sourceSampleRate() const;
    int sourceChannels() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace Platform
