#include "Editor/Media/ClipThumbnails.h"

#include "Editor/Foundation/BackgroundWork.h"
#include "Editor/Project/ProjectSourceFiles.h"
#include "Platform/media/decoding/MediaFrameGrabber.h"

#include <algorithm>
#include <cmath>

namespace Editor::ClipThumbnails {

namespace {
// The strip's frames may come from a little before or after the asked time: the nearest key frames decode fastest.
constexpr double timeTolerance = 0.5;
constexpr double widestAspect = 4;
} // namespace

std::optional<std::filesystem::path> movie(const std::filesystem::path& screenVideo,
                                           const std::vector<TimelineSource>& sources,
                                           const std::optional<std::string>& sourceID) {
    if (!sourceID) return screenVideo;
    for (const TimelineSource& source : sources)
        if (source.id == *sourceID) return ProjectSourceFiles::videoFile(screenVideo, source);
    return std::nullopt;
}

QSize fittedSize(QSize size, double maxHeight) {
    if (!(maxHeight > 0) || !std::isfinite(maxHeight) || size.isEmpty()) return size;
    double scale = std::min({1.0, maxHeight / size.height(), widestAspect * maxHeight / size.width()});
    if (scale >= 1) return size;
    return QSize(std::max(1, int(std::lround(size.width() * scale))),
                 std::max(1, int(std::lround(size.height() * scale))));
}

std::optional<QImage> grab(const std::filesystem::path& movie, double sourceTime, double maxHeight) {
    double time = sourceTime > 0 ? sourceTime : 0; // also a time that is not a number
    auto frame = Platform::uprightVideoFrame(movie, {time, timeTolerance, timeTolerance});
    if (!frame) return std::nullopt;
    QSize size = fittedSize(frame->size(), maxHeight);
    if (size == frame->size()) return frame;
    return frame->scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QCoro::Task<std::optional<QImage>> load(std::filesystem::path movie, double sourceTime, double maxHeight) {
    auto job = [movie, sourceTime, maxHeight] { return grab(movie, sourceTime, maxHeight); };
    std::optional<QImage> image = co_await BackgroundWork::run(std::move(job));
    co_return image;
}

} // namespace Editor::ClipThumbnails
