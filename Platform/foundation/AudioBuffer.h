#pragma once

#include "Platform/foundation/MediaTime.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace Platform {

// A run of interleaved PCM audio (32-bit float in [-1, 1] or signed 16-bit) with the host-clock time of its first
// frame, as the microphone and the system-audio capture deliver it.
//
// Copying the value shares the samples; `withPresentationTime` makes a retimed copy without touching them. The
// samples never change after construction, so a buffer may be read from any thread.
class AudioBuffer {
public:
    enum class SampleFormat { float32, int16 };

    AudioBuffer() = default; // empty: no frames

    static AudioBuffer ofFloat(std::vector<float> interleaved, int channels, int sampleRate,
                               MediaTime presentationTime);
    static AudioBuffer ofInt16(std::vector<std::int16_t> interleaved, int channels, int sampleRate,
                               MediaTime presentationTime);

    SampleFormat sampleFormat() const { return format_; }
    int channels() const { return channels_; }
    int sampleRate() const { return sampleRate_; }
    // Frames (one sample per channel each); a trailing partial frame in the input is not counted.
    std::int64_t frameCount() const { return frameCount_; }
    MediaTime presentationTime() const { return presentationTime_; }
    MediaTime duration() const { return MediaTime(frameCount_, sampleRate_ > 0 ? sampleRate_ : 1); }
    bool isEmpty() const { return frameCount_ == 0; }

    // The first sample of the first frame; null unless the buffer holds that format.
    const float* floatSamples() const { return floats_ ? floats_->data() : nullptr; }
    const std::int16_t* int16Samples() const { return int16s_ ? int16s_->data() : nullptr; }
    // The interleaved samples as bytes, for converters that take any format.
    const std::uint8_t* bytes() const;
    int bytesPerFrame() const;

    AudioBuffer withPresentationTime(MediaTime time) const {
        AudioBuffer copy = *this;
        copy.presentationTime_ = time;
        return copy;
    }

    // The first `count` frames (all of them when there are fewer), sharing the samples.
    AudioBuffer firstFrames(std::int64_t count) const {
        AudioBuffer copy = *this;
        copy.frameCount_ = std::clamp<std::int64_t>(count, 0, frameCount_);
        return copy;
    }

private:
    static AudioBuffer withLayout(SampleFormat format, int channels, int sampleRate, std::size_t sampleCount,
                                  MediaTime presentationTime);
    SampleFormat format_ = SampleFormat::float32;
    int channels_ = 1;
    int sampleRate_ = 48000;
    std::int64_t frameCount_ = 0;
    MediaTime presentationTime_;
    std::shared_ptr<const std::vector<float>> floats_;
    std::shared_ptr<const std::vector<std::int16_t>> int16s_;
};

} // namespace Platform
