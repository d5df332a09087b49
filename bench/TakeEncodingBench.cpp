// What a take's video encoding costs and what it keeps of the screen: the H.264 encoder opened as a take's writer
// opens it (1920×1080 at 30 fps, BT.709, a key frame every 2 s, two threads; keep them in step with the capture
// engine's movie writer) encodes 10 s of a screen, each frame telling which rows changed since the one before as
// the screen stream's damage does; the movie is then compared with the exact pictures by FFmpeg's `psnr` and
// `ssim` filters. Three screens, made by FFmpeg's own sources so every run sees the same pixels:
//  - stillDesktop: a still desktop of text with a 320 × 180 window playing a test pattern (the mostly still screen
//    of ScreenCaptureCostBench);
//  - scrollingText: the same kind of text scrolled 6 pixels every frame;
//  - wholeScreenVideo: a test pattern filling the screen, new in every pixel every frame.
// Counters: the movie's size ("kB"), PSNR over all planes and of the luma ("psnr", "psnrY", dB), SSIM over all
// planes ("ssim"), and the process's CPU while the encoder ran, per frame ("encodeCpuMsPerFrame"). A change to the
// take's encoding is judged by comparing the first three of each screen before and after it; the CPU figure is
// noisy on a busy machine. It needs ffmpeg and the DejaVu fonts:
//   taskset -c 4,5 build/bench/TakeEncodingBench

#include "Platform/media/encoding/VideoEncoder.h"
#include "bench/CpuTime.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/codec_par.h>
#include <libavcodec/packet.h>
}

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int width = 1920;
constexpr int height = 1080;
constexpr int frameRate = 30;
constexpr int frameCount = 10 * frameRate;
constexpr const char* font = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

std::filesystem::path scratchFile(const std::string& name) {
    return std::filesystem::temp_directory_path() / ("pallimor-bench-" + std::to_string(getpid()) + "-" + name);
}

// Lines that look like a program's source, enough to fill a tall page of text.
std::filesystem::path sourceText() {
    const auto path = scratchFile("text.txt");
    std::ofstream out(path);
    const char* words[] = {"frame", "picture", "encoder", "rows", "changes", "queue", "settings", "packet"};
    for (int line = 0; line < 220; ++line) {
        const int indent = (line * 7 % 5) * 4;
        out << std::string(std::size_t(indent), ' ');
        if (line % 9 == 0)
            out << "// The " << words[line % 8] << " keeps its " << words[(line + 3) % 8] << " until the "
                << words[(line + 5) % 8] << " is done with it.\n";
        else
            out << "const auto " << words[line % 8] << line << " = make" << words[(line + 1) % 8] << "("
                << words[(line + 2) % 8] << ", " << line * 37 % 1000 << ", \"" << words[(line + 4) % 8] << "\");\n";
    }
    return path;
}

// A page of text three screens high: a dark side bar, then two columns of source.
std::string textPage(const std::filesystem::path& text) {
    const std::string file = text.string();
    return "color=c=0xf5f5f5:s=" + std::to_string(width) + "x" + std::to_string(3 * height) +
           ":r=" + std::to_string(frameRate) +
           ",drawbox=x=0:y=0:w=260:h=ih:c=0x2b2f36:t=fill,drawtext=fontfile=" + font + ":textfile=" + file +
           ":x=290:y=10:fontsize=15:fontcolor=0x202020:line_spacing=3,drawtext=fontfile=" + font + ":textfile=" + file +
           ":x=1100:y=-900:fontsize=13:fontcolor=0x3050a0:line_spacing=2";
}

// The ffmpeg input arguments and filter graph that make a screen's pictures, as BGRA.
struct Screen {
    std::string inputs;
    std::string graph; // ends in the pictures, labelled [screen]
};

Screen screenNamed(const std::string& name, const std::filesystem::path& text) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const std::string rate = std::to_string(frameRate);
    if (name == "stillDesktop")
        return {"-f lavfi -i \"" + textPage(text) + "\" -f lavfi -i testsrc2=s=320x180:r=" + rate,
                "[0]crop=" + std::to_string(width) + ":" + std::to_string(height) +
                    ":0:0[desk];[desk][1]overlay=0:0,format=bgra[screen]"};
    if (name == "scrollingText")
        return {"-f lavfi -i \"" + textPage(text) + "\"",
                "[0]crop=" + std::to_string(width) + ":" + std::to_string(height) + ":0:n*6,format=bgra[screen]"};
    return {"-f lavfi -i testsrc2=s=" + size + ":r=" + rate, "[0]format=bgra[screen]"};
}

// The screen's pictures, kept losslessly at `pictures`: what is encoded, and what the movie is compared with.
bool render(const Screen& screen, const std::filesystem::path& pictures) {
    const std::string command = "ffmpeg -v error -nostdin -y " + screen.inputs + " -filter_complex \"" + screen.graph +
                                "\" -map [screen] -frames:v " + std::to_string(frameCount) + " -c:v ffv1 '" +
                                pictures.string() + "'";
    return std::system(command.c_str()) == 0;
}

// Which rows (and columns of them) differ from the frame before, as the screen stream tells it.
std::shared_ptr<Platform::PixelChanges> changesFrom(const Platform::PixelBuffer& now,
                                                    const std::vector<uint8_t>& before, std::uint64_t frame) {
    auto changes = std::make_shared<Platform::PixelChanges>();
    changes->run = 1;
    changes->frame = frame;
    const std::size_t rowBytes = std::size_t(width) * 4;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = now.row(y);
        const std::uint8_t* old = before.data() + rowBytes * std::size_t(y);
        if (!before.empty() && std::memcmp(row, old, rowBytes) == 0) continue;
        int left = 0, right = width;
        if (!before.empty()) {
            while (std::memcmp(row + left * 4, old + left * 4, 4) == 0) ++left;
            while (std::memcmp(row + (right - 1) * 4, old + (right - 1) * 4, 4) == 0) --right;
        }
        auto& rows = changes->rows;
        if (!rows.empty() && rows.back().end == y) {
            rows.back() = {rows.back().first, y + 1, std::min(rows.back().left, left),
                           std::max(rows.back().right, right)};
        } else {
            rows.push_back({y, y + 1, left, right});
        }
    }
    return changes;
}

struct Encoded {
    std::size_t bytes = 0;
    double cpuSeconds = 0;
    std::string error;
};

// Encodes the screen's pictures into an H.264 stream at `movie`.
Encoded encodeScreen(const std::filesystem::path& screen, const std::filesystem::path& movie) {
    Encoded result;
    Platform::VideoEncoder::Settings settings;
    settings.width = width;
    settings.height = height;
    settings.expectedFrameRate = frameRate;
    settings.colorTags = Platform::VideoEncoder::ColorTags::bt709;
    settings.keyFrameInterval = Platform::MediaTime(2, 1);
    settings.threads = 2;
    Platform::VideoEncoder encoder(settings);
    const std::string command = "ffmpeg -v error -nostdin -i '" + screen.string() + "' -pix_fmt bgra -f rawvideo -";
    FILE* pictures = popen(command.c_str(), "r");
    std::ofstream out(movie, std::ios::binary);
    if (!pictures || !out) {
        result.error = "could not start ffmpeg or write the movie";
        if (pictures) pclose(pictures);
        return result;
    }
    const Platform::StreamFormat format = encoder.streamFormat(); // its parameter sets open the stream
    out.write(reinterpret_cast<const char*>(format.native().extradata), format.native().extradata_size);
    auto write = [&](std::vector<Platform::EncodedPacket> packets) {
        for (const auto& packet : packets) {
            out.write(reinterpret_cast<const char*>(packet.native()->data), packet.size());
            result.bytes += std::size_t(packet.size());
        }
    };
    std::vector<std::uint8_t> before;
    int frames = 0;
    for (; frames < frameCount; ++frames) {
        auto frame = Platform::PixelBuffer::allocate(width, height);
        const std::size_t frameBytes = std::size_t(frame.bytesPerRow) * height;
        if (std::fread(frame.bytes.get(), 1, frameBytes, pictures) != frameBytes) break;
        frame.changes = changesFrom(frame, before, std::uint64_t(frames + 1));
        before.assign(frame.bytes.get(), frame.bytes.get() + frameBytes);
        const double start = Bench::ownCpuSeconds();
        write(encoder.encode(frame, Platform::MediaTime(frames, frameRate)));
        result.cpuSeconds += Bench::ownCpuSeconds() - start;
    }
    write(encoder.finish());
    pclose(pictures);
    if (frames < frameCount) result.error = "ffmpeg made " + std::to_string(frames) + " pictures";
    return result;
}

struct Likeness {
    double psnr = 0, psnrY = 0, ssim = 0;
};

double figure(const std::string& text, const std::string& pattern) {
    std::smatch match;
    return std::regex_search(text, match, std::regex(pattern)) ? std::atof(match[1].str().c_str()) : 0;
}

// The movie against the exact pictures, both in the stream's own form (BT.709, limited range, 4:2:0), frame by
// frame in order.
std::optional<Likeness> compare(const std::filesystem::path& screen, const std::filesystem::path& movie) {
    const std::string inOrder = "setpts=N/" + std::to_string(frameRate) + "/TB";
    const std::string command = "ffmpeg -v info -nostdin -i '" + movie.string() + "' -i '" + screen.string() +
                                "' -lavfi \"[0]" + inOrder + ",format=yuv420p,split[m1][m2];[1]" + inOrder +
                                ",scale=out_color_matrix=bt709:out_range=tv,format=yuv420p,split[r1][r2];[m1][r1]"
                                "psnr;[m2][r2]ssim\" -f null - 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string output;
    char chunk[4096];
    while (std::size_t read = std::fread(chunk, 1, sizeof chunk, pipe)) output.append(chunk, read);
    pclose(pipe);
    Likeness likeness{figure(output, R"(PSNR .*average:([0-9.]+))"), figure(output, R"(PSNR y:([0-9.]+))"),
                      figure(output, R"(SSIM .*All:([0-9.]+))")};
    if (likeness.psnr <= 0 || likeness.ssim <= 0) return std::nullopt;
    return likeness;
}

void BM_TakeEncoding1080p30(benchmark::State& state, const std::string& name) {
    const auto text = sourceText();
    const auto screen = scratchFile(name + ".mkv");
    const auto movie = scratchFile(name + ".h264");
    if (!render(screenNamed(name, text), screen)) {
        std::filesystem::remove(text);
        state.SkipWithError("ffmpeg could not make the screen's pictures (are the DejaVu fonts there?)");
        return;
    }
    Encoded encoded;
    for (auto _ : state) encoded = encodeScreen(screen, movie);
    std::optional<Likeness> likeness;
    if (encoded.error.empty()) likeness = compare(screen, movie);
    std::filesystem::remove(movie);
    std::filesystem::remove(screen);
    std::filesystem::remove(text);
    if (!encoded.error.empty() || !likeness) {
        state.SkipWithError(encoded.error.empty() ? "ffmpeg could not compare the movie" : encoded.error.c_str());
        return;
    }
    state.counters["kB"] = double(encoded.bytes) / 1000.0;
    state.counters["psnr"] = likeness->psnr;
    state.counters["psnrY"] = likeness->psnrY;
    state.counters["ssim"] = likeness->ssim;
    state.counters["encodeCpuMsPerFrame"] = 1000.0 * encoded.cpuSeconds / frameCount;
}

BENCHMARK_CAPTURE(BM_TakeEncoding1080p30, stillDesktop, std::string("stillDesktop"))
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_TakeEncoding1080p30, scrollingText, std::string("scrollingText"))
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_TakeEncoding1080p30, wholeScreenVideo, std::string("wholeScreenVideo"))
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
