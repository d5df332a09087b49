#pragma once

// Generated media for the tests: frames of one colour or of noise, and sine tones.

#include "Platform/foundation/AudioBuffer.h"
#include "Platform/foundation/MediaTime.h"
#include "Platform/foundation/PixelBuffer.h"

#include <cstdint>

namespace TestSupport {

Platform::PixelBuffer solidFrame(int width, int height, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
// Noise compresses badly, so it fills files quickly; `seed` picks the pattern.
Platform::PixelBuffer noiseFrame(int width, int height, unsigned seed);

// A 440 Hz tone at half scale, the same on every channel.
Platform::AudioBuffer toneFloat(std::int64_t frames, int channels, int sampleRate, Platform::MediaTime time);
Platform::AudioBuffer toneInt16(std::int64_t frames, int channels, int sampleRate, Platform::MediaTime time);
// White noise at a fifth of full scale: it takes every bit an encoder is allowed, so its bit rate is the one set.
Platform::AudioBuffer noiseAudio(std::int64_t frames, int channels, int sampleRate, Platform::MediaTime time);

} // namespace TestSupport
