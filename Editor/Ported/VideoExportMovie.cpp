#include "Editor/Ported/VideoExportMovie.h"

#include "Editor/Ported/VideoExportDestination.h"
#include "Editor/Ported/VideoExportRendererError.h"
#include "Platform/Async.h"
#include "Platform/media/MediaRemuxer.h"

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

void report(const ExportProgressHandler& progress, double fraction) {
    if (progress) progress(fraction);
}

} // namespace

void exportPassthrough(const std::filesystem::path& recording, const std::filesystem::path& target,
                       VideoExportFormat format, const VideoExportCancellationToken* cancellationToken,
                       const ExportProgressHandler& progress) {
    Platform::MediaMuxer::Container container = containerFor(format);
    VideoExportDestination destination(target, recording);
    report(progress, 0.02);
    Platform::remuxMovie(recording, destination.temporaryPath(), container);
    if (cancellationToken && cancellationToken->isCancelled())
        throw VideoExportRendererError(VideoExportRendererError::Kind::exportCancelled);
    destination.commit();
    report(progress, 1.0);
}

QCoro::Task<void> exportMovie(RenderContext context, std::filesystem::path targetURL, VideoExportOptions options,
                              std::shared_ptr<const VideoExportCancellationToken> cancellationToken,
                              ExportProgressHandler progressHandler) {
    containerFor(options.format);
    if (!context.isIdentity) throw VideoExportRendererError(VideoExportRendererError::Kind::exportFailed);
    report(progressHandler, 0.02);
    auto job = [recording = context.sourceURL, targetURL, format = options.format, cancellationToken] {
        exportPassthrough(recording, targetURL, format, cancellationToken.get(), {});
    };
    co_await Platform::runInPool(std::move(job));
    report(progressHandler, 1.0);
}

} // namespace Editor::VideoExportRenderer
