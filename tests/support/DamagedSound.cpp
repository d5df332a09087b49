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
