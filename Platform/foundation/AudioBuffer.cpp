#include "Platform/foundation/AudioBuffer.h"

#include <stdexcept>

namespace Platform {
namespace {

void checkLayout(int channels, int sampleRate) {
    if (channels < 1 || sampleRate < 1) throw std::invalid_argument("audio buffer needs channels and a sample rate");
}

} // namespace

AudioBuffer AudioBuffer::withLayout(SampleFormat format, int channels, int sampleRate, std::size_t sampleCount,
                                    MediaTime presentationTime) {
    checkLayout(channels, sampleRate);
    AudioBuffer buffer;
    buffer.format_ = format;
    buffer.channels_ = channels;
    buffer.sampleRate_ = sampleRate;
    buffer.frameCount_ = std::int64_t(sampleCount) / channels;
    buffer.presentationTime_ = presentationTime;
    return buffer;
}

AudioBuffer AudioBuffer::ofFloat(std::vector<float> interleaved, int channels, int sampleRate,
                                 MediaTime presentationTime) {
    AudioBuffer buffer = withLayout(SampleFormat::float32, channels, sampleRate, interleaved.size(), presentationTime);
    buffer.floats_ = std::make_shared<const std::vector<float>>(std::move(interleaved));
    return buffer;
}

AudioBuffer AudioBuffer::ofInt16(std::vector<std::int16_t> interleaved, int channels, int sampleRate,
                                 MediaTime presentationTime) {
    AudioBuffer buffer = withLayout(SampleFormat::int16, channels, sampleRate, interleaved.size(), presentationTime);
    buffer.int16s_ = std::make_shared<const std::vector<std::int16_t>>(std::move(interleaved));
    return buffer;
}

const std::uint8_t* AudioBuffer::bytes() const {
    if (floats_) return reinterpret_cast<const std::uint8_t*>(floats_->data());
    if (int16s_) return reinterpret_cast<const std::uint8_t*>(int16s_->data());
    return nullptr;
}

int AudioBuffer::bytesPerFrame() const {
    return channels_ * (format_ == SampleFormat::float32 ? int(sizeof(float)) : int(sizeof(std::int16_t)));
}

} // namespace Platform
