#include "Editor/Export/VideoExportRendererMovie.h"

#include "Editor/Export/VideoExportDestination.h"
#include "Editor/Export/VideoExportRendererReEncoder.h"
#include "Editor/Media/VideoExportRendererError.h"
#include "Platform/foundation/Async.h"
#include "Platform/media/encoding/MediaRemuxer.h"
#include "Platform/media/libav/MediaError.h"

#include <QTimer>

#include <algorithm>

namespace Editor::VideoExportRenderer {

namespace {

Platform::MediaMuxer::Container containerFor(VideoExportFormat format) {
    switch (format) {
    case VideoExportFormat::mov:
        return Platform::MediaMuxer::Container::quickTimeMovie;
    case VideoExportFormat::mp4:
        return Platform::MediaMuxer::Container::mpeg4;
    case VideoExportFormat::gif:
        break;
    }
    throw VideoExportRendererError(VideoExportRendererError::Kind::unsupportedFormat);
}

// The copy's own failures are the recording's when it is opened or read, and the destination's otherwise.
bool isReadingTheRecording(const Platform::MediaError& error) {
    // The source is opened through the one media opener, whose steps read "could not open" and "could not read …".
    const std::string& step = error.step();
    return step == "open" || step == "could not open" || step.rfind("read ", 0) == 0 ||
           step.rfind("could not read ", 0) == 0;
}

void report(const ExportProgressHandler& progress, double fraction) {
    if (progress) progress(fraction);
}

void reEncodeInto(const RenderContext& context, const std::filesystem::path& target, const VideoExportOptions& options,
                  const VideoExportCancellationToken* cancellationToken, ExportProgressBox& progress) {
    Platform::MediaMuxer::Container container = containerFor(options.format);
    VideoExportDestination destination(target, context.sourceURL);
    reEncodeMovie(context, destination, container, options.quality, cancellationToken, progress);
    destination.commit();
}

QCoro::Task<void> exportReEncode(RenderContext context, std::filesystem::path targetURL, VideoExportOptions options,
                                 std::shared_ptr<const VideoExportCancellationToken> cancellationToken,
                                 ExportProgressHandler progressHandler) {
    report(progressHandler, 0.02);
    auto progress = std::make_shared<ExportProgressBox>();
    // Progress reaches the handler at most ten times a second, and only when it has risen.
    QTimer ticker;
    double reported = 0.02;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        double value = std::min(progress->value(), 0.99);
        if (value <= reported) return;
        reported = value;
        report(progressHandler, value);
    });
    ticker.start(100);
    auto job = [context = std::move(context), targetURL, options, cancellationToken, progress] {
        reEncodeInto(context, targetURL, options, cancellationToken.get(), *progress);
    };
    co_await Platform::runInPool(std::move(job));
    ticker.stop();
    report(progressHandler, 1.0);
}

} // namespace

void exportPassthrough(const std::filesystem::path& recording, const std::filesystem::path& target,
                       VideoExportFormat format, const VideoExportCancellationToken* cancellationToken,
                       const ExportProgressHandler& progress) {
    Platform::MediaMuxer::Container container = containerFor(format);
    VideoExportDestination destination(target, recording);
    report(progress, 0.02);
    try {
        Platform::remuxMovie(recording, destination.temporaryPath(), container);
    } catch (const Platform::MediaError& error) {
        if (isReadingTheRecording(error)) throw;
        throw destination.writeFailure(error);
    }
    if (cancellationToken && cancellationToken->isCancelled())
        throw VideoExportRendererError(VideoExportRendererError::Kind::exportCancelled);
    destination.commit();
    report(progress, 1.0);
}

QCoro::Task<void> exportMovie(RenderContext context, std::filesystem::path targetURL, VideoExportOptions options,
                              std::shared_ptr<const VideoExportCancellationToken> cancellationToken,
                              ExportProgressHandler progressHandler) {
    containerFor(options.format);
    if (!context.isIdentity) {
        co_await exportReEncode(std::move(context), std::move(targetURL), std::move(options),
                                std::move(cancellationToken), std::move(progressHandler));
        co_return;
    }
    report(progressHandler, 0.02);
    auto job = [recording = context.sourceURL, targetURL, format = options.format, cancellationToken] {
        exportPassthrough(recording, targetURL, format, cancellationToken.get(), {});
    };
    co_await Platform::runInPool(std::move(job));
    report(progressHandler, 1.0);
}

} // namespace Editor::VideoExportRenderer
