#pragma once

// Media fixtures made on the spot with the ffmpeg tool: a colour-bar video with a tone, small and quick to encode; a
// flat picture of any size; any other ffmpeg command; the packets ffprobe lists; the top-level boxes of an MP4 file,
// cut-off copies of it and copies whose header claims another picture size.

#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace TestSupport {

struct TestMovie {
    double seconds = 1;
    bool fragmented = false; // fragments of one second each, as a take's screen movie is written
};

inline void makeTestMovie(const std::filesystem::path& path, TestMovie movie = {}) {
    QStringList arguments{"-nostdin", "-v",
                          "error",    "-n",
                          "-f",       "lavfi",
                          "-i",       "testsrc=size=160x120:rate=30",
                          "-f",       "lavfi",
                          "-i",       "sine=frequency=440:sample_rate=48000",
                          "-t",       QString::number(movie.seconds),
                          "-c:v",     "libx264",
                          "-preset",  "ultrafast",
                          "-pix_fmt", "yuv420p",
                          "-g",       "30",
                          "-c:a",     "aac"};
    if (movie.fragmented)
        arguments << "-movflags"
                  << "frag_keyframe+empty_moov+default_base_moof";
    arguments << QString::fromStdString(path.string());
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", arguments);
    if (!ffmpeg.waitForFinished(60'000) || ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0)
        throw std::runtime_error("ffmpeg failed: " + ffmpeg.readAllStandardError().toStdString());
}

// Three frames of one flat colour at `width` × `height` in H.264: a few hundred kilobytes on disk however large the
// picture, though every decoded frame holds all of it.
inline void makeFlatMovie(const std::filesystem::path& path, int width, int height) {
    const QString size = QString::number(width) + "x" + QString::number(height);
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", "color=c=teal:rate=30:size=" + size,
                            "-frames:v", "3", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p",
                            QString::fromStdString(path.string())});
    if (!ffmpeg.waitForFinished(120'000) || ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0)
        throw std::runtime_error("ffmpeg failed: " + ffmpeg.readAllStandardError().toStdString());
}

// The flags of a fragmented movie whose header carries no samples, as a recording writes it. Flushing after
// every packet puts each fragment on disk as soon as it is complete, so a killed writer leaves what it finished.
inline QStringList fragmentedMp4Flags() {
    return {"-movflags", "+frag_keyframe+empty_moov+default_base_moof", "-flush_packets", "1"};
}

// Runs a tool; returns "" on success, else its error output. Its standard output goes to `output` if given.
inline std::string runTool(const QString& tool, const QStringList& arguments, std::string* output = nullptr) {
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(120000)) return (tool + " did not finish").toStdString();
    if (output) *output = process.readAllStandardOutput().toStdString();
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0) return "";
    std::string error = process.readAllStandardError().toStdString();
    return error.empty() ? (tool + " failed").toStdString() : error;
}

// Runs `ffmpeg -v error -y <arguments>`.
inline std::string runFfmpeg(const QStringList& arguments) {
    return runTool("ffmpeg", QStringList{"-nostdin", "-v", "error", "-y"} + arguments);
}

// Every packet of a movie as the ffprobe tool lists it, in file order.
struct ProbedPacket {
    int stream = 0;
    double start = 0; // seconds
    double end = 0;
    uint64_t position = 0;
    uint64_t size = 0;
};

inline std::vector<ProbedPacket> probePackets(const QString& movie) {
    std::string output;
    if (!runTool("ffprobe",
                 {"-v", "error", "-show_entries", "packet=stream_index,pts_time,duration_time,pos,size", "-of",
                  "csv=p=0", movie},
                 &output)
             .empty())
        return {};
    std::vector<ProbedPacket> packets;
    for (const QString& line : QString::fromStdString(output).split('\n', Qt::SkipEmptyParts)) {
        QStringList fields = line.trimmed().split(','); // stream_index,pts_time,duration_time,size,pos
        if (fields.size() < 5) continue;
        ProbedPacket packet;
        packet.stream = fields[0].toInt();
        packet.start = fields[1].toDouble();
        packet.end = packet.start + fields[2].toDouble();
        packet.size = fields[3].toULongLong();
        packet.position = fields[4].toULongLong();
        packets.push_back(packet);
    }
    return packets;
}

inline QString arg(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

// Copies the first `bytes` bytes of a file, as a writer cut off at that point leaves it.
inline void copyPrefix(const std::filesystem::path& from, const std::filesystem::path& to, uint64_t bytes) {
    std::ifstream in(from, std::ios::binary);
    std::string data(bytes, '\0');
    in.read(data.data(), std::streamsize(bytes));
    data.resize(size_t(in.gcount()));
    std::ofstream(to, std::ios::binary) << data;
}

// Makes the movie's H.264 track claim a picture of `width` × `height` in its sample description, which is where a
// demuxer takes the size from before any frame is decoded; the frames stay as they were.
inline void claimPictureSize(const std::filesystem::path& movie, int width, int height) {
    std::string bytes;
    {
        std::ifstream in(movie, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // "stsd", version and flags, entry count, then the entry: size, "avc1", 6 reserved bytes, data reference index,
    // 16 bytes of defaults, width and height, 16 bits each.
    constexpr std::size_t entryType = 12 + 4, widthAt = 12 + 32;
    std::size_t at = 0;
    while ((at = bytes.find("stsd", at + 1)) != std::string::npos && bytes.compare(at + entryType, 4, "avc1") != 0) {
    }
    if (at == std::string::npos) throw std::runtime_error("no H.264 sample description in " + movie.string());
    for (int value : {width, height}) {
        bytes[at + widthAt] = char(value >> 8);
        bytes[at + widthAt + 1] = char(value & 0xff);
        at += 2;
    }
    std::ofstream(movie, std::ios::binary | std::ios::trunc) << bytes;
}

} // namespace TestSupport
