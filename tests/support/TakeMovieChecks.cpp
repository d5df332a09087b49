#include "tests/support/TakeMovieChecks.h"

#include "tests/support/FfmpegTool.h"
#include "tests/support/MediaProbe.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <cmath>
#include <string>

namespace TestSupport {
namespace {

double seconds(const nlohmann::json& packet, const char* key) {
    return packet.contains(key) ? std::stod(packet.at(key).get<std::string>()) : 0.0;
}

// All that `ffmpeg -v error` says while decoding every stream of the movie: it complains on its error output and
// still exits with 0.
std::string decodingComplaints(const std::filesystem::path& movie) {
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-nostdin", "-v", "error", "-i", arg(movie), "-f", "null", "-"});
    if (!ffmpeg.waitForFinished(120'000)) return "ffmpeg did not finish";
    std::string complaints = ffmpeg.readAllStandardError().toStdString();
    if (ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0) complaints += "(ffmpeg failed)";
    return complaints;
}

int videoStream(const ProbeResult& probed) {
    for (const auto& stream : probed.streams)
        if (stream.value("codec_type", "") == "video") return stream.value("index", 0);
    return -1;
}

} // namespace

void expectFramesOnTheTakesTicks(const std::filesystem::path& movie, int frameRate) {
    const ProbeResult probed = probe(movie);
    ASSERT_TRUE(probed.opened) << probed.errors;
    const int video = videoStream(probed);
    ASSERT_GE(video, 0);
    const auto packets = probed.packetsOf(video);
    ASSERT_FALSE(packets.empty());
    const double first = seconds(packets.front(), "pts_time");
    for (const auto& packet : packets) {
        // ffprobe prints six decimals; a frame a thousandth of a tick off is off the grid.
        const double ticks = (seconds(packet, "pts_time") - first) * frameRate;
        EXPECT_NEAR(ticks, std::round(ticks), 1e-3) << "a frame at " << packet.value("pts_time", "");
    }
    EXPECT_EQ(probed.streams[size_t(video)].value("r_frame_rate", ""), std::to_string(frameRate) + "/1");
    EXPECT_EQ(decodingComplaints(movie), "");
}

double videoSeconds(const std::filesystem::path& movie) {
    const ProbeResult probed = probe(movie);
    const int video = videoStream(probed);
    return video < 0 ? 0.0 : probed.streamSeconds(video);
}

double lastFrameSeconds(const std::filesystem::path& movie) {
    const ProbeResult probed = probe(movie);
    const int video = videoStream(probed);
    if (video < 0) return 0.0;
    const auto packets = probed.packetsOf(video);
    return packets.empty() ? 0.0 : seconds(packets.back(), "pts_time");
}

} // namespace TestSupport
