#include "Editor/Coordinator/EditorExport.h"

#include "Editor/Compositor/VideoExportRendererSizing.h"
#include "Editor/Coordinator/EditorError.h"
#include "Editor/Coordinator/EditorLook.h"
#include "Editor/Coordinator/EditorTimeline.h"
#include "Editor/Export/RunningExports.h"
#include "Editor/Export/VideoExportCancellationToken.h"
#include "Editor/Export/VideoExportDestination.h"
#include "Editor/Export/VideoExportRendererContext.h"
#include "Editor/Export/VideoExportRendererFrames.h"
#include "Editor/Export/VideoExportRendererMovie.h"
#include "Editor/Foundation/EditorLog.h"
#include "Editor/Look/VideoExportOptions.h"
#include "Editor/Media/MultiSourceComposition.h"
#include "Editor/Media/VideoExportRendererError.h"
#include "Editor/Project/ProjectSourceFiles.h"
#include "Editor/TimelineEdits/TimelineCameraClips.h"
#include "Editor/TimelineEdits/TimelineEditDriver.h"
#include "Platform/files/FileWriting.h"
#include "Platform/foundation/Async.h"
#include "Platform/media/composition/Asset.h"
#include "Platform/media/pictures/PictureTooLarge.h"

#include <QBuffer>
#include <QImage>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <exception>

namespace Editor {

namespace {

constexpr CoordinatorValues::PixelSize fallbackPixelSize{1920, 1080};

VideoExportResolution resolution(EditorExportQuality quality) {
    switch (quality) {
    case EditorExportQuality::source:
        return VideoExportResolution::source;
    case EditorExportQuality::p1080:
        return VideoExportResolution::p1080;
    case EditorExportQuality::p720:
        return VideoExportResolution::p720;
    }
    return VideoExportResolution::p1080;
}

// A picture found too large once decoded, in an added clip's copy, is told by the clip's own name, as the opening
// and the import tell it; any other failure stays as it is.
std::exception_ptr namingTheClip(std::exception_ptr failure, const std::filesystem::path& screenVideo,
                                 const TimelineEditSnapshot& edits) {
    try {
        std::rethrow_exception(failure);
    } catch (const Platform::PictureTooLarge& error) {
        for (const TimelineSource& source : edits.sources)
            if (ProjectSourceFiles::videoFile(screenVideo, source) == error.file())
                return std::make_exception_ptr(
                    MultiSourceComposition::Failure::oversizeSource(source.displayName, error.width(), error.height()));
    } catch (...) {
    }
    return failure;
}

// The options of an MP4 export at a quality: the quality decides the size, whatever a crop asked for.
VideoExportOptions exportOptions(VideoExportOptions options, EditorExportQuality quality) {
    options.format = VideoExportFormat::mp4;
    options.resolution = resolution(quality);
    return options;
}

VideoBackgroundStyling framedStyling(const BackgroundStyle& background) {
    VideoBackgroundStyling styling;
    styling.background = background;
    styling.paddingRatio = 0.048;
    styling.borderRadiusRatio = 0.096;
    styling.shadowIntensity = 0.35;
    styling.backgroundBlurRatio = 0;
    styling.inset = VideoInsetStyling{0, SerializableColor{0, 0, 0, 1}, 0, VideoInsetBalance{0.5, 0.5}};
    return styling;
}

// Blocks on reading the file's header.
CoordinatorValues::PixelSize predictedPixelSize(const std::filesystem::path& screenVideo,
                                                const VideoExportOptions& options) {
    const auto asset = Platform::Asset::open(screenVideo);
    const auto* track = asset->firstTrack(Platform::AssetTrack::Kind::video);
    if (!track) return fallbackPixelSize;
    Size upright = track->displaySize();
    // The same size rule the render context applies, so the prediction is what the export writes.
    Size source{std::max(std::abs(upright.width), 2.0), std::max(std::abs(upright.height), 2.0)};
    Rect crop = VideoExportRenderer::normalizedCropRect(options.cropSelection, source);
    Size size = VideoExportRenderer::resolvedOutputSize(crop.size(), options);
    auto rounded = [](double value, int fallback) {
        double whole = std::round(value);
        return std::isfinite(whole) && whole > 0 && whole < 1e9 ? static_cast<int>(whole) : fallback;
    };
    return {rounded(size.width, fallbackPixelSize.width), rounded(size.height, fallbackPixelSize.height)};
}

// Blocks on decoding and drawing.
QImage renderFrame(const std::filesystem::path& screenVideo, const VideoExportOptions& options,
                   const TimelineEditSnapshot& edits, double outputTime) {
    auto context = VideoExportRenderer::buildRenderContext(screenVideo, options, edits);
    double time = std::min(std::max(outputTime, 0.0), std::max(context.duration - 0.05, 0.0));
    VideoExportRenderer::VideoExportFrames frames(context);
    return frames.frameAt(Platform::MediaTime::makeWithSeconds(time, 600));
}

} // namespace

EditorExport::EditorExport(const EditorTimeline& timeline, const EditorLook& look, CaptionsCheck captionsReady)
    : timeline_(timeline), look_(look), captionsReady_(std::move(captionsReady)) {}

// An export under way goes on without its editor: the person chose its file and closing a window is not taking that
// back. The application's quit stops it (RunningExports).
EditorExport::~EditorExport() = default;

bool EditorExport::recordingCameraShows() const {
    auto clips = timeline_.effectiveClips();
    return std::any_of(clips.begin(), clips.end(),
                       [](const TimelineClip& clip) { return !clip.source && clip.cameraHidden != true; });
}

TimelineEditSnapshot EditorExport::renderEdits() const {
    auto edits = timeline_.snapshot();
    bool cameraCanShow = timeline_.recording() && timeline_.recording()->facecam && recordingCameraShows();
    if (edits.sources.empty() && !cameraCanShow)
        TimelineCameraClips::clearCameraLayouts(edits, timeline_.recordingDuration());
    return edits;
}

VideoExportOptions EditorExport::makeVisualOptions() const {
    auto options = VideoExportOptions::defaultOptions();
    if (look_.background()) options.styling = framedStyling(*look_.background());
    if (look_.cursorOverlay().isVisible && timeline_.recording() && timeline_.recording()->cursorTelemetry) {
        options.cursorOverlay = look_.cursorOverlay();
        options.cursorTelemetryURL = timeline_.recording()->cursorTelemetry;
        options.cursorTelemetry = timeline_.cursorTelemetry();
    }
    if (look_.cropSelection()) {
        bool passthrough = look_.cropSelection()->isPassthrough();
        options.cropSelection = passthrough ? std::nullopt : look_.cropSelection();
        VideoCropSizing sizing = look_.cropSelection()->sizing;
        if (timeline_.recording()) sizing = sizing.heldWithin(timeline_.recording()->pictureSize);
        if (options.cropSelection) options.cropSelection->sizing = sizing;
        if (const auto* custom = std::get_if<VideoCropSizing::Custom>(&sizing.value)) {
            options.resolution = VideoExportResolution::custom;
            options.customOutputSize = Size{double(custom->width), double(custom->height)};
        } else if (const auto* preset = std::get_if<VideoCropSizing::Preset>(&look_.cropSelection()->sizing.value)) {
            if (!passthrough) options.resolution = preset->resolution;
            options.customOutputSize.reset();
        }
    }
    if (look_.facecamSettings()) {
        auto clamped = look_.facecamSettings()->clamped();
        if (timeline_.recording() && timeline_.recording()->facecam && clamped.enabled && recordingCameraShows()) {
            options.facecamVideoURL = timeline_.recording()->facecam;
            options.facecamOffsetMs = timeline_.recording()->facecamOffsetMs;
        }
        options.facecamFallbackSettings = clamped;
    }
    return options;
}

QCoro::Task<VideoExportResult> EditorExport::exportMP4(std::filesystem::path url, EditorExportQuality quality,
                                                       bool burnsCaptions, ProgressHandler progressHandler) {
    if (!timeline_.recording()) throw EditorError::nothingLoaded();
    // A name no file can have is refused before the captions are awaited and anything renders.
    if (auto reason = VideoExportDestination::nameRefusal(url))
        throw VideoExportRendererError(VideoExportRendererError::Kind::exportFailed, *reason);
    CoordinatorValues::Recording recording = *timeline_.recording();
    QPointer<EditorExport> self(this);
    auto token = std::make_shared<VideoExportCancellationToken>();
    // Held until the export ends, whether or not this part is still there: a quit reaches every export so, and a
    // proposal made meanwhile passes over its file.
    RunningExports::Hold running(token, url);
    // Captions that are on must be complete in every export, burned in or not: refuse before anything renders.
    auto checkingCaptions = captionsReady_();
    co_await std::move(checkingCaptions);
    // A coordinator closed while the transcripts were checked has nothing left to export.
    if (!self) throw EditorError::nothingLoaded();
    auto options = exportOptions(makeVisualOptions(), quality);
    options.frameRate = VideoExportFrameRate::source;
    activeExportToken_ = token;
    auto edits = renderEdits();
    if (!burnsCaptions && edits.captions) edits.captions->on = false;

    VideoExportResult result;
    std::exception_ptr failure;
    try {
        auto building = VideoExportRenderer::makeRenderContext(recording.screenVideo, options, edits);
        auto context = co_await std::move(building);
        result = {context.isIdentity, context.outputSize};
        // The destination is replaced only by the finished movie: nothing is removed before, or after a failure.
        auto writing = VideoExportRenderer::exportMovie(std::move(context), url, options, token, progressHandler);
        co_await std::move(writing);
    } catch (...) {
        failure = std::current_exception();
    }
    // A later export may have started meanwhile: its token stays, so that cancelling still reaches it.
    if (self && activeExportToken_ == token) activeExportToken_.reset();
    if (failure) std::rethrow_exception(namingTheClip(failure, recording.screenVideo, edits));
    co_return result;
}

void EditorExport::cancelExport() {
    if (activeExportToken_) activeExportToken_->cancel();
}

QCoro::Task<CoordinatorValues::PixelSize> EditorExport::outputPixelSize(EditorExportQuality quality) {
    if (!timeline_.recording()) co_return fallbackPixelSize;
    auto options = exportOptions(makeVisualOptions(), quality);
    auto job = [screenVideo = timeline_.recording()->screenVideo, options] {
        try {
            return predictedPixelSize(screenVideo, options);
        } catch (const std::exception& error) {
            qCWarning(editorLog, "the export size of %s is not known: %s", screenVideo.c_str(), error.what());
            return fallbackPixelSize;
        }
    };
    auto predicted = co_await Platform::runInPool(std::move(job));
    co_return predicted;
}

QCoro::Task<QImage> EditorExport::compositedFrame(double outputTime) {
    if (!timeline_.recording() || std::isnan(outputTime)) co_return QImage();
    auto job = [screenVideo = timeline_.recording()->screenVideo, options = makeVisualOptions(), edits = renderEdits(),
                outputTime] {
        try {
            return renderFrame(screenVideo, options, edits, outputTime);
        } catch (const std::exception& error) {
            qCWarning(editorLog, "no frame of %s at %.3f s: %s", screenVideo.c_str(), outputTime, error.what());
            return QImage();
        }
    };
    auto frame = co_await Platform::runInPool(std::move(job));
    co_return frame;
}

QCoro::Task<bool> EditorExport::writeSharePoster(std::filesystem::path url, double maxWidth) {
    double duration = timeline_.outputDuration();
    double time = duration < 0 ? 0 : std::min(0.5 * duration, 1.0);
    auto rendering = compositedFrame(time);
    QImage frame = co_await std::move(rendering);
    if (frame.isNull()) co_return false;
    auto job = [frame, url, maxWidth] { return writeJPEG(downscale(frame, maxWidth).value_or(frame), url, 0.8); };
    bool written = co_await Platform::runInPool(std::move(job));
    co_return written;
}

std::optional<QImage> EditorExport::downscale(const QImage& image, double maxWidth) {
    double width = image.width();
    double height = image.height();
    if (width < 1 || height < 1 || !(maxWidth < width)) return std::nullopt;
    // The new width is the maximum itself rather than (maximum ÷ width) × width, which can round to one pixel less.
    double newWidth = std::floor(maxWidth);
    double newHeight = std::max(1.0, std::floor(height * maxWidth / width));
    if (newWidth < 1) return std::nullopt;
    auto scaled = image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                      .scaled(int(newWidth), int(newHeight), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (scaled.isNull()) return std::nullopt;
    return scaled;
}

bool EditorExport::writeJPEG(const QImage& image, const std::filesystem::path& url, double quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    int percent = std::isfinite(quality) ? int(std::lround(std::clamp(quality, 0.0, 1.0) * 100)) : 80;
    if (!image.save(&buffer, "JPEG", percent)) return false;
    try {
        Platform::writeAtomically(url, std::string_view(bytes.constData(), std::size_t(bytes.size())));
        return true;
    } catch (const std::exception& error) {
        qCWarning(editorLog, "the picture %s is not written: %s", url.c_str(), error.what());
        return false;
    }
}

} // namespace Editor
