#include "tests/support/DamagedSound.h"

#include "tests/support/FfmpegTool.h"
#include "tests/support/MediaProbe.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace TestSupport {

namespace fs = std::filesystem;

void writeFragmentedTone(const fs::path& path, std::optional<SoundDamage> damage) {
    const std::string failure =
        runFfmpeg(QStringList{"-f", "lavfi", "-i", "sine=frequency=300:sample_rate=48000,volume=4", "-t", "3", "-c:a",
                              "aac", "-frag_duration", "1000000"} +
                  fragmentedMp4Flags() + QStringList{arg(path)});
    if (!failure.empty()) throw std::runtime_error("ffmpeg failed: " + failure);
    if (damage) TestSupport::damage(path, *damage);
}

void writeToneBesideAnUndecodableTrack(const fs::path& path) {
    const std::string failure =
        runFfmpeg({"-f", "lavfi", "-i", "sine=frequency=300:sample_rate=48000,volume=4", "-f", "lavfi", "-i",
                   "sine=frequency=500:sample_rate=48000,volume=4,aformat=channel_layouts=stereo", "-map", "0:a",
                   "-map", "1:a", "-t", "3", "-c:a", "aac", arg(path)});
    if (!failure.empty()) throw std::runtime_error("ffmpeg failed: " + failure);
    const auto header = boxesOfType(path, "moov");
    if (header.size() != 1) throw std::runtime_error("no movie header");
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The header holds no sound: its last AAC sample entry is the second track's. Without its decoder configuration
    // the entry's own type names the codec.
    const std::string movie = bytes.substr(header[0].offset, header[0].size);
    const std::size_t entry = movie.rfind("mp4a"), configuration = movie.rfind("esds");
    if (entry == std::string::npos || configuration < entry) throw std::runtime_error("no second AAC track");
    bytes.replace(header[0].offset + entry, 4, "mhm1");
    bytes.replace(header[0].offset + configuration, 4, "free");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

void damage(const fs::path& fragmentedTone, SoundDamage damage) {
    const auto headers = boxesOfType(fragmentedTone, "moof");
    const auto sound = boxesOfType(fragmentedTone, "mdat");
    if (headers.size() < 3 || sound.size() < 3) throw std::runtime_error("not three fragments");
    std::string bytes;
    {
        std::ifstream in(fragmentedTone, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    switch (damage) {
    case SoundDamage::cutInsidePacket:
        bytes.resize(sound[1].offset + sound[1].size / 2);
        break;
    case SoundDamage::cutInsideHeader:
        bytes.resize(headers[2].offset + 40);
        break;
    case SoundDamage::packetsOverwritten:
        bytes.replace(sound[1].offset + 8, sound[1].size - 8, sound[1].size - 8, 'Z');
        break;
    case SoundDamage::fragmentHeaderBroken: {
        // The count of the track run's samples, after its box header and flags.
        const std::size_t run = bytes.find("trun", headers[2].offset) - 4;
        bytes.replace(run + 12, 4, "\xff\xff\xff\xff");
        break;
    }
    }
    std::ofstream(fragmentedTone, std::ios::binary | std::ios::trunc) << bytes;
}

} // namespace TestSupport
