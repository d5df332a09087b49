#pragma once

// A short sine tone as the bytes of a WAV file (16-bit PCM), for tests that serve or import a song without running
// an encoder.

#include <cmath>
#include <cstdint>
#include <string>

namespace TestSupport {

inline std::string toneWav(double seconds, int sampleRate = 48000, double frequency = 440, double amplitude = 0.5) {
    const auto frames = static_cast<std::uint32_t>(seconds * sampleRate);
    const std::uint32_t dataBytes = frames * 2;
    std::string bytes;
    auto put = [&](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) bytes.push_back(char((value >> (8 * i)) & 0xff));
    };
    bytes += "RIFF";
    put(36 + dataBytes, 4);
    bytes += "WAVEfmt ";
    put(16, 4);
    put(1, 2); // PCM
    put(1, 2); // mono
    put(std::uint32_t(sampleRate), 4);
    put(std::uint32_t(sampleRate) * 2, 4);
    put(2, 2);
    put(16, 2);
    bytes += "data";
    put(dataBytes, 4);
    for (std::uint32_t i = 0; i < frames; ++i) {
        const double value = amplitude * std::sin(2 * M_PI * frequency * i / sampleRate);
        put(std::uint32_t(std::uint16_t(std::int16_t(std::lround(value * 32767)))), 2);
    }
    return bytes;
}

} // namespace TestSupport
