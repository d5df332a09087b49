#include "Editor/Export/VideoExportRendererGIF.h"

#include "Editor/Compositor/LentPixels.h"
#include "Editor/Export/VideoExportDestination.h"
#include "Editor/Export/VideoExportRendererDrawing.h"
#include "Editor/Foundation/EditorLog.h"
#include "Editor/Media/VideoExportRendererError.h"
#include "Platform/files/FrameSpillFile.h"
#include "Platform/foundation/Async.h"
#include "Platform/foundation/Pipeline.h"
#include "Platform/foundation/ReorderingQueue.h"
#include "Platform/media/gif/GifWriter.h"
#include "Platform/media/libav/MediaError.h"
#include "Platform/media/pictures/PictureTooLarge.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>

namespace Editor::VideoExportRenderer {

namespace {

using Kind = VideoExportRendererError::Kind;
using Report = std::function<void(std::int64_t done)>;

// Mapped frames (a byte a pixel) wait in order for the writer; a few per worker keep every worker busy, as many as
// fit in this.
constexpr std::size_t indexedFramesBytes = 64 << 20;
// Each mapping worker holds a frame read back (four bytes a pixel), the one it maps it into and its filter's colour
// cache (16 MB, zeroed when the worker starts).
constexpr std::size_t mappingBytes = 256 << 20;
constexpr std::size_t mapperCacheBytes = 16 << 20;
// Four workers map frames faster than one writer compresses them; each more only costs its cache.
constexpr int mostMappingWorkers = 4;

class IndexedFrames : public Platform::ReorderingQueue<Platform::GifIndexedFrame> {
public:
    IndexedFrames(int workers, std::size_t pixels)
        : ReorderingQueue(framesWithin(indexedFramesBytes, pixels, std::size_t(workers) * 2)) {}
};

// The decoder keeps processors of its own while the frames are drawn; mapping frames onto the palette has the
// machine to itself but for the writer, as far as the frames fit.
int gifDrawingWorkers() { return std::clamp(QThread::idealThreadCount() - 3, 1, 4); }
int gifMappingWorkers(std::size_t pixels) {
    return int(framesWithin(mappingBytes, 5 * pixels + mapperCacheBytes,
                            std::size_t(std::clamp(QThread::idealThreadCount() - 1, 1, mostMappingWorkers))));
}

void checkCancelled(const VideoExportCancellationToken* token) {
    if (token && token->isCancelled()) throw VideoExportRendererError(Kind::exportCancelled);
}

// Runs one step of drawing the GIF's frames, failing as frame generation when the media fails it.
template <typename Step>
void drawingStep(Step step) {
    try {
        step();
    } catch (const Platform::MediaError& error) {
        qCWarning(editorLog(), "the GIF export failed drawing a frame: %s", error.what());
        throw VideoExportRendererError(Kind::gifFrameGenerationFailed);
    } catch (const Platform::FileError& error) {
        qCWarning(editorLog(), "the GIF export failed drawing a frame: %s", error.what());
        throw VideoExportRendererError(Kind::gifFrameGenerationFailed);
    }
}

// Runs one step of writing the GIF (or the frames it sets aside beside it), failing as the destination when the
// media or the disk fails it: the message says which file and why.
template <typename Step>
void writingStep(const VideoExportDestination& destination, Step step) {
    try {
        step();
    } catch (const Platform::MediaError& error) {
        throw destination.writeFailure(error);
    } catch (const Platform::FileError& error) {
        throw destination.writeFailure(error);
    }
}

// What is left over once the GIF's own steps have said how they failed comes from drawing a frame.
[[noreturn]] void rethrowAsGifError(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const VideoExportRendererError&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const Platform::PictureTooLarge&) {
        // Says which movie and how large its picture is, which no frame of it could change.
        throw;
    } catch (const std::exception& error) {
        qCWarning(editorLog(), "the GIF export failed drawing a frame: %s", error.what());
        throw VideoExportRendererError(Kind::gifFrameGenerationFailed);
    }
}

// The first pass: every frame drawn once, its colours gathered into the palette and its pixels set aside for the
// second pass.
Platform::GifPalette gatherFrames(const RenderContext& context, const std::vector<Platform::MediaTime>& times,
                                  const VideoExportCancellationToken* token, Platform::FrameSpillFile& spill,
                                  const VideoExportDestination& destination, const Report& report) {
    int width = int(std::lround(context.outputSize.width)), height = int(std::lround(context.outputSize.height));
    std::optional<Platform::GifPalette::Builder> builder;
    drawingStep([&] { builder.emplace(width, height); });
    VideoExportFrames frames(context);
    ComposedFrames composed(frames.outputFrameBytes());
    Platform::Pipeline pipeline;
    startDrawing(pipeline, frames, FrameTimes::of(times), gifDrawingWorkers(), token, composed);
    // One thread sets the frames aside: writes to one file wait for each other in the kernel anyway, and several
    // writers spin there on a processor each while one copies its frame.
    pipeline.start("gif.gather", [&] {
        for (std::int64_t i = 0; auto frame = composed.pop(); ++i) {
            Platform::PixelBuffer pixels = lentPixels(frame->image);
            writingStep(destination, [&] { spill.write(i, pixels); });
            drawingStep([&] { builder->add(pixels); });
            report(i + 1);
        }
    });
    pipeline.finish();
    std::optional<Platform::GifPalette> palette;
    drawingStep([&] { palette.emplace(builder->finish()); });
    return *palette;
}

// The second pass: the frames set aside, mapped onto the palette on several threads and written in their order.
void writeFrames(const Platform::GifPalette& palette, const Platform::FrameSpillFile& spill,
                 const VideoExportDestination& destination, const std::vector<int>& delays, bool loops,
                 const VideoExportCancellationToken* token, const Report& report) {
    auto count = std::int64_t(delays.size());
    std::optional<Platform::GifWriter> writer;
    writingStep(destination,
                [&] { writer.emplace(destination.temporaryPath(), palette.width(), palette.height(), loops); });
    auto pixels = std::size_t(palette.width()) * std::size_t(std::max(palette.height(), 1));
    int workers = gifMappingWorkers(pixels);
    IndexedFrames mapped(workers, pixels);
    std::atomic<std::int64_t> next{0};
    Platform::Pipeline pipeline;
    pipeline.onFailure([&mapped] { mapped.abort(); });
    pipeline.startWorkers(
        "gif.map", workers,
        [&](int) {
            std::optional<Platform::GifPalette::Mapper> mapper;
            drawingStep([&] { mapper.emplace(palette); });
            for (std::int64_t i = next++; i < count && !pipeline.failed(); i = next++) {
                Platform::PixelBuffer pixels;
                writingStep(destination, [&] { pixels = spill.read(i); });
                Platform::GifIndexedFrame frame;
                drawingStep([&] { frame = mapper->map(std::move(pixels)); });
                if (!mapped.push(i, std::move(frame))) return;
            }
        },
        [&mapped] { mapped.close(); });
    pipeline.start("gif.write", [&] {
        for (std::int64_t i = 0; auto frame = mapped.pop(); ++i) {
            checkCancelled(token);
            writingStep(destination, [&] { writer->append(*frame, delays[std::size_t(i)]); });
            report(count + i + 1);
        }
    });
    pipeline.finish();
    writingStep(destination, [&] { writer->finish(); });
}

void writeGif(const RenderContext& context, const std::filesystem::path& target, const VideoExportOptions& options,
              const VideoExportCancellationToken* token, const std::function<void(double)>& progress) {
    double fps = gifFramesPerSecond(options.frameRate);
    std::vector<Platform::MediaTime> times = gifFrameTimes(context.duration, fps);
    std::vector<int> delays = gifFrameDelays(int(times.size()), fps);
    VideoExportDestination destination(target, context.sourceURL, Kind::gifDestinationUnavailable);
    int width = int(std::lround(context.outputSize.width)), height = int(std::lround(context.outputSize.height));
    // Each frame counts twice: once drawn, once written.
    double steps = 2.0 * double(times.size());
    Report report = [&](std::int64_t done) { progress(std::min(std::max(double(done) / steps, 0.02), 0.99)); };
    try {
        std::optional<Platform::FrameSpillFile> spill;
        writingStep(destination, [&] { spill.emplace(destination.folder(), width, height); });
        Platform::GifPalette palette = gatherFrames(context, times, token, *spill, destination, report);
        writeFrames(palette, *spill, destination, delays, options.gifLoops, token, report);
    } catch (...) {
        rethrowAsGifError(std::current_exception());
    }
    destination.commit();
}

} // namespace

std::vector<Platform::MediaTime> gifFrameTimes(double duration, double framesPerSecond) {
    double seconds = std::isfinite(duration) ? std::max(duration, 0.0) : 0;
    double fps = framesPerSecond > 0 ? framesPerSecond : 15;
    auto count = std::max<std::int64_t>(1, std::int64_t(std::ceil(fps * std::min(seconds, 86400.0))));
    double last = std::max(seconds - 0.001, 0.0);
    std::vector<Platform::MediaTime> times;
    for (std::int64_t i = 0; i < count; ++i)
        times.push_back(Platform::MediaTime::makeWithSeconds(std::min(double(i) / fps, last), 600));
    return times;
}

std::vector<int> gifFrameDelays(int frameCount, double framesPerSecond) {
    double fps = framesPerSecond > 0 ? framesPerSecond : 15;
    std::vector<int> delays;
    for (int i = 0; i < frameCount; ++i) {
        auto start = std::llround(100.0 * i / fps), end = std::llround(100.0 * (i + 1) / fps);
        delays.push_back(std::max(1, int(end - start)));
    }
    return delays;
}

QCoro::Task<void> exportGIF(RenderContext context, std::filesystem::path targetURL, VideoExportOptions options,
                            std::shared_ptr<const VideoExportCancellationToken> cancellationToken,
                            ExportProgressHandler progressHandler) {
    if (progressHandler) progressHandler(0.02);
    // Each report is handed to the awaiting thread in order, ahead of the job's own completion.
    QObject* home = QCoreApplication::instance();
    auto forward = [progressHandler, home](double value) {
        if (progressHandler)
            QMetaObject::invokeMethod(
                home, [progressHandler, value] { progressHandler(value); }, Qt::QueuedConnection);
    };
    auto job = [context = std::move(context), targetURL, options, cancellationToken, forward] {
        writeGif(context, targetURL, options, cancellationToken.get(), forward);
    };
    co_await Platform::runInPool(std::move(job));
    if (progressHandler) progressHandler(1.0);
}

} // namespace Editor::VideoExportRenderer
