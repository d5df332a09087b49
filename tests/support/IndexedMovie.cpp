#include "tests/support/IndexedMovie.h"

#include "Platform/media/encoding/AudioEncoder.h"
#include "Platform/media/encoding/MediaMuxer.h"
#include "Platform/media/encoding/MediaWriter.h"
#include "Platform/media/encoding/VideoEncoder.h"
#include "tests/support/FfmpegTool.h"
#include "tests/support/SyntheticMedia.h"
#include "tests/support/TempDir.h"

#include <future>
#include <stdexcept>
#include <thread>

namespace TestSupport {
namespace {

constexpr int bits = 12;

// Bars span the middle third of the picture's height, each 1/(bits + 2) of its width, with a grey margin.
Platform::PixelBuffer indexedFrame(int width, int height, int index) {
    Platform::PixelBuffer frame = solidFrame(width, height, 128, 128, 128);
    int bar = width / (bits + 2);
    for (int y = height / 3; y < 2 * height / 3; ++y) {
        for (int b = 0; b < bits; ++b) {
            std::uint8_t value = (index >> (bits - 1 - b)) & 1 ? 255 : 0;
            for (int x = (b + 1) * bar; x < (b + 2) * bar; ++x) std::fill_n(frame.row(y) + 4 * x, 3, value);
        }
    }
    return frame;
}

void writePackets(Platform::MediaMuxer& muxer, int stream, std::vector<Platform::EncodedPacket> packets) {
    for (auto& packet : packets) muxer.write(stream, std::move(packet));
}

} // namespace

void writeIndexedMovie(const std::filesystem::path& path, IndexedMovie movie) {
    Platform::VideoEncoder video({.width = movie.width,
                                  .height = movie.height,
                                  .expectedFrameRate = movie.frameRate,
                                  .keyFrameInterval = Platform::MediaTime(movie.keyFrameEvery, 1)});
    std::optional<Platform::AudioEncoder> audio;
    if (movie.tone) audio.emplace(Platform::AudioEncoder::Settings{.sampleRate = 48000, .channels = 1});
    Platform::MediaMuxer muxer(path, {});
    int videoStream = muxer.addStream(video.streamFormat());
    int audioStream = audio ? muxer.addStream(audio->streamFormat()) : -1;
    muxer.start();
    for (int i = 0; i < movie.frames; ++i) {
        Platform::MediaTime time(i, movie.frameRate);
        writePackets(muxer, videoStream, video.encode(indexedFrame(movie.width, movie.height, i), time));
    }
    writePackets(muxer, videoStream, video.finish());
    if (audio) {
        std::int64_t total = std::int64_t(movie.frames) * 48000 / movie.frameRate;
        for (std::int64_t at = 0; at < total; at += 4800) {
            Platform::MediaTime time(at, 48000);
            writePackets(muxer, audioStream,
                         audio->encode(toneFloat(std::min<std::int64_t>(4800, total - at), 1, 48000, time), time));
        }
        writePackets(muxer, audioStream, audio->finish());
    }
    muxer.finish();
}

std::vector<std::filesystem::path> writeLateStartingMovies(const std::filesystem::path& folder) {
    std::filesystem::path made = folder / "late-starting-source.mp4";
    writeIndexedMovie(made, {.frames = 30, .tone = true});
    const QString source = arg(made);
    const std::vector<std::pair<const char*, QStringList>> copies{
        {"shifted.mp4", {"-i", source, "-c", "copy", "-output_ts_offset", "0.007"}},
        // The picture 40 ms behind its sound, as an edit list says it.
        {"late-picture.mov",
         {"-i", source, "-itsoffset", "0.04", "-i", source, "-map", "1:v", "-map", "0:a", "-c", "copy"}},
        {"reordered.mp4",
         {"-i", source, "-c:v", "libx264", "-bf", "2", "-an", "-movflags", "frag_keyframe+empty_moov"}},
    };
    std::vector<std::filesystem::path> movies;
    for (const auto& [name, arguments] : copies) {
        movies.push_back(folder / name);
        std::string error = runFfmpeg(arguments + QStringList{arg(movies.back())});
        if (!error.empty()) throw std::runtime_error(error);
    }
    return movies;
}

void writeIndexedTake(const IndexedTake& take, int width, int height) {
    Platform::MediaWriter writer(take.path, {Platform::MediaMuxer::Container::mpeg4, Platform::MediaTime(1, 1)},
                                 "test.take");
    auto track = writer.addVideoTrack({.width = width,
                                       .height = height,
                                       .expectedFrameRate = 30,
                                       .colorTags = Platform::VideoEncoder::ColorTags::bt709});
    writer.startWriting();
    writer.startSession(Platform::MediaTime::zero());
    for (std::size_t i = 0; i < take.frameSeconds.size(); ++i) {
        while (!writer.isReadyForMoreMediaData(track)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        writer.appendVideo(track, indexedFrame(width, height, int(i)),
                           Platform::MediaTime::makeWithSeconds(take.frameSeconds[i], 90000));
    }
    std::promise<void> done;
    writer.finishWriting([&] { done.set_value(); });
    done.get_future().wait();
    if (writer.status() != Platform::MediaWriter::Status::completed)
        throw std::runtime_error(writer.error() ? writer.error()->what() : "the take was not completed");
}

const IndexedTake& stillThenMovingTake() {
    static const IndexedTake made = [] {
        static TempDir folder;
        IndexedTake take{folder / "still-then-moving.mp4", {}};
        for (int second = 0; second < 5; ++second) take.frameSeconds.push_back(second);
        // Off the beat by -3 … +4 ms, never twice alike in a row.
        for (int k = 0; k < 90; ++k) take.frameSeconds.push_back(5 + k / 30.0 + ((k * 5) % 8 - 3) * 0.001);
        take.frameSeconds[stillThenMovingFirstMovingFrame] = 5;
        writeIndexedTake(take);
        return take;
    }();
    return made;
}

int frameIndex(const QImage& frame) {
    int bar = frame.width() / (bits + 2);
    int y = frame.height() / 2;
    // The margins must be grey, or this is no indexed frame (a black or turned picture, say).
    auto grey = [&](int x) { return std::abs(qGray(frame.pixel(x, y)) - 128) < 40; };
    if (bar <= 0 || !grey(bar / 2) || !grey(frame.width() - 1 - bar / 2)) return -1;
    int index = 0;
    for (int b = 0; b < bits; ++b) {
        int level = qGray(frame.pixel((b + 1) * bar + bar / 2, y));
        if (std::abs(level - 128) < 64) return -1;
        index = index * 2 + (level > 128 ? 1 : 0);
    }
    return index;
}

} // namespace TestSupport
