// One run of the export paths on the same 60 s 1080p screen-like clip (a light screen with moving dark cells, a
// tone), each against the ffmpeg tool doing a like job in the same shell:
//   (a) the styled re-encode (gradient background, padded video with rounded corners and a shadow, a 2× zoom for
//       20 s), frames per second, against an ffmpeg filter graph drawing the same look, same x264 preset and bit
//       rate, both free to use every core;
//   (b) the passthrough copy against `ffmpeg -c copy` with the index moved up front;
//   (c) the GIF export (480 rows, 15 frames a second) against ffmpeg's two-pass palette GIF;
//   (d) the peak memory of a styled export of 15 s and of 60 s of the same clip (each zoomed from 5 s on), which
//       should be the same;
//   (e) the peak memory of a styled export of 5 s of the clip at 1080p, then of the clip scaled to 4K exported at 4K,
//       and (f, run only when named) of the clip scaled to 8K exported at 8K: memory should hardly grow with the
//       frame size. Memory freed by one export stays with the process, so each size reads best in a run of its own.
// Ratios above 1 in (a) and below 1 in (b) and (c) favour us. The machine may be shared: run it when it is quiet,
// and read the figures of one run as one sample. Naming cases runs only those.
//   build/bench/ExportBench [a] [b] [c] [d] [e] [f]

#include "Editor/Export/VideoExportRendererGIF.h"
#include "Editor/Export/VideoExportRendererMovie.h"
#include "Editor/Look/BackgroundPresets.h"
#include "Platform/Async.h"
#include "tests/support/FfmpegTool.h"
#include "tests/support/TempDir.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>

#include <clocale>
#include <cstdio>
#include <fstream>
#include <string>

using namespace Editor;
using namespace Editor::VideoExportRenderer;

namespace {

constexpr int clipSeconds = 60;

double seconds(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e9; }

// The process's peak resident memory since the last reset, in MiB.
void resetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }
double peakMemoryMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024;
    return 0;
}

VideoExportOptions styledOptions() {
    VideoExportOptions options;
    options.format = VideoExportFormat::mp4;
    options.resolution = VideoExportResolution::p1080;
    options.quality = VideoExportQuality::highSource;
    options.styling.background = BackgroundStyle::gradient(BackgroundPresets::gradients().front());
    options.styling.paddingRatio = 0.048;
    options.styling.borderRadiusRatio = 0.096;
    options.styling.shadowIntensity = 0.35;
    return options;
}

// The first `length` seconds with a 2× zoom over [zoomStart, zoomStart + 20) (or to the end).
TimelineEditSnapshot zoomedFor(double length, double zoomStart = 20) {
    TimelineEditSnapshot edits;
    TimelineZoomRegion zoom;
    zoom.id = QUuid::createUuid();
    zoom.span = {zoomStart, std::min(zoomStart + 20, length)};
    zoom.depth = 2;
    edits.zoomRegions = {zoom};
    if (length < clipSeconds) {
        TimelineClip clip;
        clip.id = QUuid::createUuid();
        clip.end = length;
        edits.setClips({clip}, clipSeconds);
    }
    return edits;
}

// Builds the context, then times the export alone.
double timedMovie(const std::filesystem::path& source, const std::filesystem::path& target,
                  const VideoExportOptions& options, const TimelineEditSnapshot& edits) {
    RenderContext context = Platform::blockOn(makeRenderContext(source, options, edits));
    QElapsedTimer timer;
    timer.start();
    Platform::blockOn(exportMovie(context, target, options, nullptr, {}));
    return seconds(timer);
}

// The same look as an ffmpeg graph: a rounded mask made once, its blurred copy as the shadow, the scaled video
// with the mask as alpha over a gradient, then the zoom.
QString styledGraph() {
    QString d = QString::number(clipSeconds);
    return "color=black:s=1736x976:r=30:d=" + d +
           ",format=gray,geq=lum='255*lte(pow(max(0,max(94-X,X-(W-1-94))),2)+pow(max(0,max(94-Y,Y-(H-1-94))),2),"
           "94*94)',trim=end_frame=1,loop=-1:1:0,setpts=N/30/TB,split=2[m1][m2];"
           "[m2]boxblur=24:2,lutyuv=y='val*0.35'[sm];"
           "color=black:s=1736x976:r=30:d=" +
           d +
           ",format=yuva420p[sb];[sb][sm]alphamerge[shadow];"
           "gradients=s=1920x1080:r=30:d=" +
           d +
           ":c0=0x1c2b40:c1=0x080a0f:x0=0:y0=0:x1=1920:y1=1080:speed=0.00001,format=yuv420p[bg];"
           "[0:v]scale=1736:976,format=yuva420p[v];[v][m1]alphamerge[rv];"
           "[bg][shadow]overlay=92:64:shortest=1[b2];[b2][rv]overlay=92:52:shortest=1,format=yuv420p,"
           "zoompan=z='if(between(in_time,20,40),2,1)':x='iw/2-(iw/zoom/2)':y='ih/2-(ih/zoom/2)':d=1:"
           "s=1920x1080:fps=30[out]";
}

// Runs the ffmpeg tool to its end, however long a busy machine makes it take.
void runFfmpeg(const QStringList& arguments, const char* what) {
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", QStringList{"-nostdin", "-v", "error", "-y"} + arguments);
    ffmpeg.waitForFinished(-1);
    if (ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0)
        std::fprintf(stderr, "%s failed: %s\n", what, ffmpeg.readAllStandardError().constData());
}

double timedFfmpeg(const QStringList& arguments, const char* what) {
    QElapsedTimer timer;
    timer.start();
    runFfmpeg(arguments, what);
    return seconds(timer);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    std::setlocale(LC_ALL, "C");
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each figure as soon as it is known
    TestSupport::TempDir folder;
    auto source = folder / "screen.mp4";
    std::printf("making the %d s 1080p clip...\n", clipSeconds);
    std::fflush(stdout);
    // Ten seconds of screen, repeated: the cells' pattern is costly to draw, the copies are not.
    auto piece = folder / "piece.mp4";
    runFfmpeg({"-f",
               "lavfi",
               "-i",
               "life=s=480x270:mold=0:r=30:ratio=0.1:life_color=#202830:death_color=#f4f5f7,"
               "scale=1920:1080:flags=neighbor",
               "-f",
               "lavfi",
               "-i",
               "sine=frequency=440:sample_rate=48000",
               "-t",
               "10",
               "-c:v",
               "libx264",
               "-preset",
               "ultrafast",
               "-g",
               "60",
               "-pix_fmt",
               "yuv420p",
               "-c:a",
               "aac",
               TestSupport::arg(piece)},
              "making the clip");
    runFfmpeg({"-stream_loop", QString::number(clipSeconds / 10 - 1), "-i", TestSupport::arg(piece), "-c", "copy",
               TestSupport::arg(source)},
              "repeating the clip");
    double frames = 30.0 * clipSeconds;
    std::string chosen;
    for (int i = 1; i < argc; ++i) chosen += argv[i];
    auto runs = [&](char letter) { return chosen.empty() || chosen.find(letter) != std::string::npos; };
    VideoExportOptions styled = styledOptions();

    if (runs('a')) {
        double ours = timedMovie(source, folder / "styled.mp4", styled, zoomedFor(clipSeconds));
        double reference = timedFfmpeg({"-i",
                                        TestSupport::arg(source),
                                        "-filter_complex",
                                        styledGraph(),
                                        "-map",
                                        "[out]",
                                        "-map",
                                        "0:a",
                                        "-c:v",
                                        "libx264",
                                        "-preset",
                                        "veryfast",
                                        "-b:v",
                                        "14000000",
                                        "-color_primaries",
                                        "bt709",
                                        "-color_trc",
                                        "bt709",
                                        "-colorspace",
                                        "bt709",
                                        "-c:a",
                                        "aac",
                                        "-b:a",
                                        "128k",
                                        "-ar",
                                        "44100",
                                        "-ac",
                                        "2",
                                        "-movflags",
                                        "+faststart",
                                        TestSupport::arg(folder / "ffmpeg-styled.mp4")},
                                       "ffmpeg's styled graph");
        std::printf("(a) styled export: ours %.1f fps (%.1f s), ffmpeg graph %.1f fps (%.1f s), ratio %.2fx\n",
                    frames / ours, ours, frames / reference, reference, reference / ours);
    }

    if (runs('b')) {
        VideoExportOptions copy;
        copy.format = VideoExportFormat::mp4;
        copy.resolution = VideoExportResolution::source;
        double copied = timedMovie(source, folder / "copy.mp4", copy, {});
        double ffmpegCopy = timedFfmpeg({"-i", TestSupport::arg(source), "-map", "0", "-c", "copy", "-movflags",
                                         "+faststart", TestSupport::arg(folder / "ffmpeg-copy.mp4")},
                                        "ffmpeg's copy");
        std::printf("(b) passthrough: ours %.2f s, ffmpeg -c copy %.2f s, ratio %.2fx\n", copied, ffmpegCopy,
                    copied / ffmpegCopy);
    }

    if (runs('c')) {
        VideoExportOptions gif;
        gif.format = VideoExportFormat::gif;
        gif.frameRate = VideoExportFrameRate::fps15;
        RenderContext gifContext = Platform::blockOn(makeRenderContext(source, gif, {}));
        QElapsedTimer timer;
        timer.start();
        Platform::blockOn(exportGIF(gifContext, folder / "clip.gif", gif, nullptr, {}));
        double gifOurs = seconds(timer);
        timer.restart();
        runFfmpeg({"-i", TestSupport::arg(source), "-vf", "fps=15,scale=852:480:flags=bicubic,palettegen",
                   TestSupport::arg(folder / "p.png")},
                  "ffmpeg's palette");
        runFfmpeg({"-i", TestSupport::arg(source), "-i", TestSupport::arg(folder / "p.png"), "-lavfi",
                   "fps=15,scale=852:480:flags=bicubic[x];[x][1:v]paletteuse", TestSupport::arg(folder / "ffmpeg.gif")},
                  "ffmpeg's GIF");
        double gifFfmpeg = seconds(timer);
        std::printf("(c) GIF: ours %.2f s, ffmpeg two-pass %.2f s, ratio %.2fx\n", gifOurs, gifFfmpeg,
                    gifOurs / gifFfmpeg);
    }

    if (runs('d')) {
        resetPeakMemory();
        timedMovie(source, folder / "short.mp4", styled, zoomedFor(15, 5));
        double shortPeak = peakMemoryMiB();
        resetPeakMemory();
        timedMovie(source, folder / "long.mp4", styled, zoomedFor(clipSeconds, 5));
        double longPeak = peakMemoryMiB();
        std::printf("(d) peak memory of a styled export: 15 s %.0f MiB, 60 s %.0f MiB, ratio %.2fx\n", shortPeak,
                    longPeak, longPeak / shortPeak);
    }
    if (runs('e') || chosen.find('f') != std::string::npos) {
        auto peakAt = [&](const char* name, int width, int height, VideoExportResolution resolution) {
            auto scaled = folder / (std::string("screen-") + name + ".mp4");
            runFfmpeg({"-i", TestSupport::arg(piece), "-t", "5", "-vf",
                       QString("scale=%1:%2:flags=neighbor").arg(width).arg(height), "-c:v", "libx264", "-preset",
                       "ultrafast", "-c:a", "copy", TestSupport::arg(scaled)},
                      "scaling the clip");
            VideoExportOptions options = styled;
            options.resolution = resolution;
            options.customOutputSize = Size{double(width), double(height)};
            resetPeakMemory();
            double took = timedMovie(scaled, folder / (std::string("sized-") + name + ".mp4"), options, {});
            std::printf("(e) peak memory of a styled %s export of 5 s: %.0f MiB (%.1f s)\n", name, peakMemoryMiB(),
                        took);
        };
        if (runs('e')) {
            peakAt("1080p", 1920, 1080, VideoExportResolution::p1080);
            peakAt("4K", 3840, 2160, VideoExportResolution::fourK);
        }
        if (chosen.find('f') != std::string::npos) peakAt("8K", 7680, 4320, VideoExportResolution::custom);
    }
    return 0;
}
