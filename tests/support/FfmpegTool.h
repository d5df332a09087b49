#pragma once

// Media fixtures made on the spot with the ffmpeg tool: a colour-bar video with a tone, small and quick to encode.

#include <QProcess>
#include <QStringList>

#include <filesystem>
#include <stdexcept>
#include <string>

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

} // namespace TestSupport
