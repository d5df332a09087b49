#include "tests/support/SyntheticMedia.h"

#include <cmath>
#include <random>
#include <vector>

namespace TestSupport {

Platform::PixelBuffer solidFrame(int width, int height, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    auto frame = Platform::PixelBuffer::allocate(width, height);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* pixel = frame.row(y);
        for (int x = 0; x < width; ++x, pixel += 4) {
            pixel[0] = blue;
            pixel[1] = green;
            pixel[2] = red;
            pixel[3] = 255;
        }
    }
    return frame;
}

Platform::PixelBuffer noiseFrame(int width, int height, unsigned seed) {
    auto frame = Platform::PixelBuffer::allocate(width, height);
    std::minstd_rand random(seed + 1);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width * 4; ++x) frame.row(y)[x] = std::uint8_t(random());
    }
    return frame;
}

namespace {
// The tone's phase follows the buffer's time, so buffers that follow each other join without a click.
double toneSample(Platform::MediaTime start, std::int64_t frame, int sampleRate) {
    double seconds = std::fmod(start.seconds(), 1.0) + double(frame) / double(sampleRate);
    return 0.5 * std::sin(2.0 * M_PI * 440.0 * seconds);
}
} // namespace

Platform::AudioBuffer toneFloat(std::int64_t frames, int channels, int sampleRate, Platform::MediaTime time) {
    std::vector<float> samples;
    for (std::int64_t i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) samples.push_back(float(toneSample(time, i, sampleRate)));
    }
    return Platform::AudioBuffer::ofFloat(std::move(samples), channels, sampleRate, time);
}

Platform::AudioBuffer toneInt16(std::int64_t frames, int channels, int sampleRate, Platform::MediaTime time) {
    std::vector<std::int16_t> samples;
    for (std::int64_t i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) samples.push_back(std::int16_t(toneSample(time, i, sampleRate) * 32767));
    }
    return Platform::AudioBuffer::ofInt16(std::move(samples), channels, sampleRate, time);
}

Platform::AudioBuffer noiseAudio(std::int64_t frames, int channels, int sampleRate, Platform::MediaTime time) {
    static std::minstd_rand random(7);
    std::uniform_real_distribution<float> level(-0.2f, 0.2f);
    std::vector<float> samples(size_t(frames * channels));
    for (auto& sample : samples) sample = level(random);
    return Platform::AudioBuffer::ofFloat(std::move(samples), channels, sampleRate, time);
}

} // namespace TestSupport
