#pragma once

// Reads media files back the way an independent reader would: through the `ffprobe` and `ffmpeg` tools, and by
// walking the top-level boxes of an MPEG-4 file.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace TestSupport {

struct ProbeResult {
    bool opened = false; // ffprobe exited with status 0
    std::string errors;  // what it wrote to stderr
    nlohmann::json streams = nlohmann::json::array();
    nlohmann::json format = nlohmann::json::object();
    nlohmann::json packets = nlohmann::json::array();

    // Packets of one stream, in file order.
    std::vector<nlohmann::json> packetsOf(int streamIndex) const;
    // Seconds from the earliest packet start to the latest packet end of one stream (or of all when -1).
    double packetSpanSeconds(int streamIndex = -1) const;
    // How long one stream lasts as the file itself says, its samples' own durations summed; NaN when unknown.
    // (ffprobe gives a video packet the length of one frame at the stream's rate, whatever the file says.)
    double streamSeconds(int streamIndex) const;
};

ProbeResult probe(const std::filesystem::path& file);

struct Box {
    std::string type;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
};
// The top-level boxes of an MPEG-4 family file; a box cut off by the end of the file is listed with its declared
// size.
std::vector<Box> topLevelBoxes(const std::filesystem::path& file);
std::vector<Box> boxesOfType(const std::filesystem::path& file, const std::string& type);

// The first video frame decoded to packed RGB (3 bytes a pixel), converted as the file's colour tags say.
std::vector<std::uint8_t> firstFrameRGB(const std::filesystem::path& file);

// The first audio stream decoded to 48 kHz mono float samples.
std::vector<float> decodedAudio(const std::filesystem::path& file);
// Seconds from the start of the decoded audio to its first sample louder than `threshold`; -1 when none is.
double firstSoundSeconds(const std::vector<float>& samples, float threshold = 0.05f);

} // namespace TestSupport
