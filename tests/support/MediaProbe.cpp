#include "tests/support/MediaProbe.h"

#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>

namespace TestSupport {
namespace {

double numberField(const nlohmann::json& object, const char* key) {
    if (!object.contains(key)) return std::numeric_limits<double>::quiet_NaN();
    const auto& value = object[key];
    if (value.is_number()) return value.get<double>();
    if (value.is_string()) return std::stod(value.get<std::string>());
    return std::numeric_limits<double>::quiet_NaN();
}

} // namespace

std::vector<nlohmann::json> ProbeResult::packetsOf(int streamIndex) const {
    std::vector<nlohmann::json> result;
    for (const auto& packet : packets) {
        if (packet.value("stream_index", -1) == streamIndex) result.push_back(packet);
    }
    return result;
}

double ProbeResult::packetSpanSeconds(int streamIndex) const {
    double first = std::numeric_limits<double>::infinity();
    double last = -std::numeric_limits<double>::infinity();
    for (const auto& packet : packets) {
        if (streamIndex >= 0 && packet.value("stream_index", -1) != streamIndex) continue;
        double start = numberField(packet, "pts_time");
        double duration = numberField(packet, "duration_time");
        if (std::isnan(start)) continue;
        first = std::min(first, start);
        last = std::max(last, start + (std::isnan(duration) ? 0.0 : duration));
    }
    return last > first ? last - first : 0.0;
}

double ProbeResult::streamSeconds(int streamIndex) const {
    for (const auto& stream : streams) {
        if (stream.value("index", -1) == streamIndex) return numberField(stream, "duration");
    }
    return std::numeric_limits<double>::quiet_NaN();
}

ProbeResult probe(const std::filesystem::path& file) {
    QProcess process;
    process.start("ffprobe", {"-v", "error", "-of", "json", "-show_streams", "-show_format", "-show_packets",
                              QString::fromStdString(file.string())});
    process.waitForFinished(60000);
    ProbeResult result;
    result.errors = process.readAllStandardError().toStdString();
    result.opened = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    auto json = nlohmann::json::parse(process.readAllStandardOutput().toStdString(), nullptr, false);
    if (json.is_object()) {
        if (json.contains("streams")) result.streams = json["streams"];
        if (json.contains("format")) result.format = json["format"];
        if (json.contains("packets")) result.packets = json["packets"];
    }
    return result;
}

std::vector<Box> topLevelBoxes(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    std::vector<Box> boxes;
    std::uint64_t fileSize = std::filesystem::file_size(file);
    std::uint64_t offset = 0;
    while (offset + 8 <= fileSize) {
        unsigned char header[16];
        stream.seekg(std::streamoff(offset));
        stream.read(reinterpret_cast<char*>(header), 8);
        std::uint64_t size = (std::uint64_t(header[0]) << 24) | (header[1] << 16) | (header[2] << 8) | header[3];
        std::string type(reinterpret_cast<char*>(header + 4), 4);
        if (size == 1) {
            stream.read(reinterpret_cast<char*>(header + 8), 8);
            size = 0;
            for (int i = 8; i < 16; ++i) size = (size << 8) | header[i];
        } else if (size == 0) {
            size = fileSize - offset;
        }
        if (size < 8) break;
        boxes.push_back({type, offset, size});
        offset += size;
    }
    return boxes;
}

std::vector<Box> boxesOfType(const std::filesystem::path& file, const std::string& type) {
    auto boxes = topLevelBoxes(file);
    std::erase_if(boxes, [&](const Box& box) { return box.type != type; });
    return boxes;
}

std::vector<std::uint8_t> firstFrameRGB(const std::filesystem::path& file) {
    QProcess process;
    process.start("ffmpeg", {"-v", "error", "-i", QString::fromStdString(file.string()), "-frames:v", "1", "-f",
                             "rawvideo", "-pix_fmt", "rgb24", "-"});
    process.waitForFinished(60000);
    auto bytes = process.readAllStandardOutput();
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

std::vector<float> decodedAudio(const std::filesystem::path& file) {
    QProcess process;
    process.start("ffmpeg", {"-v", "error", "-i", QString::fromStdString(file.string()), "-vn", "-f", "f32le", "-ac",
                             "1", "-ar", "48000", "-"});
    process.waitForFinished(60000);
    auto bytes = process.readAllStandardOutput();
    std::vector<float> samples(size_t(bytes.size()) / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
}

double firstSoundSeconds(const std::vector<float>& samples, float threshold) {
    for (size_t i = 0; i < samples.size(); ++i) {
        if (std::abs(samples[i]) > threshold) return double(i) / 48000.0;
    }
    return -1;
}

} // namespace TestSupport
