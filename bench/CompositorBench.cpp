// The frame compositor on one core: milliseconds per 1080p frame of the default look (wallpaper, padding, rounded
// corners, shadow) with the pointer and the facecam bubble, against QPainter's plain scaled drawImage of the same
// source frame into the same rectangle, run in the same process. The target is 4 ms per frame or less, so the
// preview holds 60 fps and the export is never bound by the compositor.

#include "Editor/Compositor/VideoFrameComposer.h"
#include "tests/Editor/CompositorTestSupport.h"

#include <benchmark/benchmark.h>

#include <QPainter>

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using namespace CompositorTest;

const QSize frameSize{1920, 1080};

// Which overlays the frame carries besides the look: none, both, the facecam bubble only or the pointer only.
enum Overlays { none, pointerAndFacecam, facecamOnly, pointerOnly };

std::shared_ptr<VideoBackgroundCompositionInstruction> defaultLook1080p(int64_t overlays) {
    auto f = fields(defaultLook(), frameSize, frameSize);
    if (overlays == pointerAndFacecam || overlays == pointerOnly) {
        f.cursorTrack = restingPointer(frameSize, {900, 500});
        f.cursorSettings = visiblePointer();
    }
    if (overlays == pointerAndFacecam || overlays == facecamOnly) withFacecam(f);
    return instruction(f);
}

// Median milliseconds of the reference: the source drawn smoothly scaled into the video's rectangle.
double plainDrawImageMs(const QImage& screen, QRectF target) {
    QImage output(frameSize, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> runs;
    for (int i = 0; i < 60; ++i) {
        auto start = std::chrono::steady_clock::now();
        QPainter painter(&output);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, screen);
        painter.end();
        runs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::nth_element(runs.begin(), runs.begin() + runs.size() / 2, runs.end());
    return runs[runs.size() / 2];
}

// Qt's raster engine spreads large fills over a thread pool; pinning the process to the core it runs on makes
// both measurements (and every thread the pool starts later) use one core.
void pinToOneCore() {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(sched_getcpu(), &set);
    sched_setaffinity(0, sizeof(set), &set);
}

void BM_ComposeDefaultLook1080p(benchmark::State& state) {
    pinToOneCore();
    QImage screen = syntheticScreen(frameSize);
    QImage camera = syntheticCamera({640, 480});
    auto instruction = defaultLook1080p(state.range(0));
    VideoFrameComposer composer;
    QImage output(frameSize, QImage::Format_ARGB32_Premultiplied);
    composer.compose(output, screen, &camera, *instruction, 0); // the backdrop and the glyph are made once
    double seconds = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        composer.compose(output, screen, &camera, *instruction, seconds);
        benchmark::DoNotOptimize(output.constBits());
        seconds = seconds > 9 ? 0 : seconds + 1.0 / 60;
    }
    double perFrame = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
                      double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    const Rect& video = VideoFrameLayout::make(instruction->fields()).imageRect;
    double reference = plainDrawImageMs(screen, QRectF(video.x, video.y, video.width, video.height));
    state.counters["ms_per_frame"] = perFrame;
    state.counters["drawImage_ms"] = reference;
    state.counters["ratio"] = perFrame / reference;
}

} // namespace

BENCHMARK(BM_ComposeDefaultLook1080p)
    ->Arg(pointerAndFacecam)
    ->Arg(none)
    ->Arg(facecamOnly)
    ->Arg(pointerOnly)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->MeasureProcessCPUTime();

BENCHMARK_MAIN();
