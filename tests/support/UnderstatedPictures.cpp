#include "tests/support/UnderstatedPictures.h"

#include "tests/support/FfmpegTool.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace TestSupport {
namespace {

std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeAll(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

void ffmpeg(const QStringList& arguments) {
    if (std::string error = runFfmpeg(arguments); !error.empty()) throw std::runtime_error("ffmpeg failed: " + error);
}

void putBigEndian16(std::string& bytes, std::size_t at, unsigned value) {
    bytes[at] = char(value >> 8);
    bytes[at + 1] = char(value & 0xff);
}

// Each frame's start of frame (baseline, marker FF C0): length, precision, then height and width. Inside the entropy
// coded data a byte FF is always followed by 00, so the marker is found only where it is one.
void claimInJpegFrames(std::string& bytes, int width, int height, bool afterFirstFrame) {
    std::size_t at = 0;
    int frame = 0;
    while ((at = bytes.find("\xff\xc0", at)) != std::string::npos) {
        if (frame++ > 0 || !afterFirstFrame) {
            putBigEndian16(bytes, at + 5, unsigned(height));
            putBigEndian16(bytes, at + 7, unsigned(width));
        }
        at += 2;
    }
    if (frame == 0) throw std::runtime_error("no JPEG frame header");
}

// The decoder takes a frame's size only from a frame of at least a byte for every four blocks of 8 × 8 pixels it
// claims: each frame is padded after its end to that. The frames are made at 320 × 240 and padded apart, put in a
// movie as they are, and only then made to claim the size.
void makeUnderstatedJpegMovie(const std::filesystem::path& path, const UnderstatedMovie& movie) {
    TempDir folder;
    ffmpeg({"-f", "lavfi", "-i", "testsrc=size=320x240:rate=30", "-frames:v", QString::number(movie.frames), "-q:v",
            "5", arg(folder / "frame%03d.jpg")});
    const std::size_t blocks = std::size_t((movie.width + 7) / 8) * std::size_t((movie.height + 7) / 8);
    for (int frame = 1; frame <= movie.frames; ++frame) {
        const std::filesystem::path file = folder / QString::asprintf("frame%03d.jpg", frame).toStdString();
        std::string bytes = readAll(file);
        bytes.resize(std::max(bytes.size(), blocks / 4 + 1), '\0');
        writeAll(file, bytes);
    }
    ffmpeg({"-framerate", "30", "-i", arg(folder / "frame%03d.jpg"), "-c:v", "copy", "-f", "mov", arg(path)});
    std::string bytes = readAll(path);
    claimInJpegFrames(bytes, movie.width, movie.height, movie.afterFirstFrame);
    writeAll(path, bytes);
}

// Writes `count` bits of `value` from bit `bit` on, most significant first.
void putBits(std::string& bytes, std::size_t at, int bit, unsigned value, int count) {
    for (int i = 0; i < count; ++i, ++bit) {
        const bool set = (value >> (count - 1 - i)) & 1;
        char& byte = bytes[at + std::size_t(bit / 8)];
        const char mask = char(0x80 >> (bit % 8));
        byte = set ? char(byte | mask) : char(byte & ~mask);
    }
}

// The key frame's uncompressed header of a profile 0 stream: a byte of frame marker, profile and frame flags, the
// sync code 49 83 42, three bits of colour space and one of its range, then the width and height less one, 16 bits
// each.
void claimInVp9KeyFrame(std::string& bytes, int width, int height) {
    const std::size_t sync = bytes.find("\x49\x83\x42");
    if (sync == std::string::npos || sync == 0) throw std::runtime_error("no VP9 key frame");
    const std::size_t frame = sync - 1;
    putBits(bytes, frame, 36, unsigned(width - 1), 16);
    putBits(bytes, frame, 52, unsigned(height - 1), 16);
}

std::uint32_t crc32(const std::string& bytes, std::size_t at, std::size_t count) {
    std::uint32_t crc = 0xffffffff;
    for (std::size_t i = at; i < at + count; ++i) {
        crc ^= std::uint8_t(bytes[i]);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

// The PNG header chunk follows the signature: length, "IHDR", width and height (32 bits each) and five more bytes,
// then its checksum over the type and data.
void claimInPng(std::string& bytes, int width, int height) {
    const std::size_t type = bytes.find("IHDR");
    if (type == std::string::npos) throw std::runtime_error("no PNG header");
    for (int i = 0; i < 4; ++i) {
        bytes[type + 4 + std::size_t(i)] = char(std::uint32_t(width) >> (24 - 8 * i));
        bytes[type + 8 + std::size_t(i)] = char(std::uint32_t(height) >> (24 - 8 * i));
    }
    const std::uint32_t check = crc32(bytes, type, 17);
    for (int i = 0; i < 4; ++i) bytes[type + 17 + std::size_t(i)] = char(check >> (24 - 8 * i));
}

} // namespace

void makeUnderstatedMovie(const std::filesystem::path& path, UnderstatedMovie movie) {
    if (movie.codec == UnderstatedMovie::Codec::motionJpeg) {
        makeUnderstatedJpegMovie(path, movie);
        return;
    }
    ffmpeg({"-f", "lavfi", "-i", "testsrc=size=320x240:rate=30", "-frames:v", QString::number(movie.frames), "-c:v",
            "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8", "-lag-in-frames", "0", "-auto-alt-ref", "0", "-f",
            "mp4", arg(path)});
    std::string bytes = readAll(path);
    claimInVp9KeyFrame(bytes, movie.width, movie.height);
    writeAll(path, bytes);
}

// The cover is put in the sound at its own size and made to claim the other in place, so that no tool reads it.
void makeSoundWithCover(const std::filesystem::path& path, int width, int height) {
    TempDir folder;
    const std::filesystem::path cover = folder / "cover.png";
    ffmpeg({"-f", "lavfi", "-i", "color=c=teal:size=64x64", "-frames:v", "1", arg(cover)});
    const QStringList inputs{"-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-i", arg(cover)};
    const QStringList streams{"-map", "0", "-map", "1", "-c:a", "libmp3lame", "-c:v", "copy"};
    const QStringList asCover{"-disposition:v", "attached_pic", "-id3v2_version", "3", "-f", "mp3", arg(path)};
    ffmpeg(inputs + streams + asCover);
    std::string bytes = readAll(path);
    claimInPng(bytes, width, height);
    writeAll(path, bytes);
}

} // namespace TestSupport
