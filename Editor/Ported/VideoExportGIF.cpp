#include "Editor/Ported/VideoExportGIF.h"

#include "Editor/Ported/VideoExportDestination.h"
#include "Editor/Ported/VideoExportFrames.h"
#include "Editor/Ported/VideoExportRendererError.h"
#include "Platform/Async.h"
#include "Platform/MediaError.h"
#include "Platform/media/GifWriter.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <cmath>

namespace Editor::VideoExportRenderer {

namespace {

using Kind = VideoExportRendererError::Kind;

// Every frame drawn anew from the start, so each pass walks the decoders forward.
template <typename Use>
void drawFrames(const RenderContext& context, const std::vector<Platform::MediaTime>& times,
                const VideoExportCancellationToken* token, Use use) {
    VideoExportFrames frames(context);
    for (std::size_t i = 0; i < times.size(); ++i) {
        if (token && token->isCancelled()) throw VideoExportRendererError(Kind::exportCancelled);
        QImage frame;
        try {
            frame = frames.frameAt(times[i]);
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception&) {
            throw VideoExportRendererError(Kind::gifFrameGenerationFailed);
        }
        use(i, lentPixels(frame));
    }
}

void writeGif(const RenderContext& context, const std::filesystem::path& target, const VideoExportOptions& options,
              const VideoExportCancellationToken* token, const std::function<void(double)>& progress) {
    double fps = gifFramesPerSecond(options.frameRate);
    std::vector<Platform::MediaTime> times = gifFrameTimes(context.duration, fps);
    std::vector<int> delays = gifFrameDelays(int(times.size()), fps);
    VideoExportDestination destination(target, context.sourceURL);
    int width = int(std::lround(context.outputSize.width)), height = int(std::lround(context.outputSize.height));
    std::optional<Platform::GifWriter> writer;
    try {
        writer.emplace(width, height);
    } catch (const Platform::MediaError&) {
        throw VideoExportRendererError(Kind::gifDestinationUnavailable);
    }
    // The frames are drawn twice; progress counts every drawing.
    double drawings = 2.0 * double(times.size());
    auto report = [&](double done) { progress(std::min(std::max(done / drawings, 0.02), 0.99)); };
    drawFrames(context, times, token, [&](std::size_t i, const Platform::PixelBuffer& frame) {
        writer->addPaletteFrame(frame);
        report(double(i + 1));
    });
    try {
        writer->open(destination.temporaryPath(), options.gifLoops);
    } catch (const Platform::MediaError&) {
        throw VideoExportRendererError(Kind::gifDestinationUnavailable);
    }
    drawFrames(context, times, token, [&](std::size_t i, const Platform::PixelBuffer& frame) {
        writer->append(frame, delays[i]);
        report(double(times.size() + i + 1));
    });
    try {
        writer->finish();
    } catch (const Platform::MediaError&) {
        throw VideoExportRendererError(Kind::gifDestinationUnavailable);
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
