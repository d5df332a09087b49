#include "CaptureEngine/Movie/RecoveryPrompt.h"

#include "Platform/foundation/Async.h"
#include "Platform/media/decoding/MediaFrameGrabber.h"
#include "Platform/media/decoding/MediaProbe.h"

#include <system_error>

namespace CaptureEngine {
namespace fs = std::filesystem;
using Recording = RecoveryService::RecoverableRecording;

namespace RecoveryPromptBuilder {

QCoro::Task<std::vector<RecoveryItem>> items(std::vector<Recording> recordings, PosterFunction poster) {
    return Platform::runInPool(
        [recordings = std::move(recordings), poster = std::move(poster)] { return itemsBlocking(recordings, poster); });
}

std::vector<RecoveryItem> itemsBlocking(const std::vector<Recording>& recordings, const PosterFunction& poster) {
    std::vector<RecoveryItem> rows;
    for (const Recording& recording : recordings) {
        const auto* playable = std::get_if<Recording::Playable>(&recording.status);
        if (!playable) continue;
        RecoveryItem item;
        item.duration = playable->duration;
        item.sizeBytes = fileSize(recording.screenVideo);
        item.pixelSize = pixelSizeBlocking(recording.screenVideo);
        if (poster) item.poster = poster(recording.screenVideo);
        item.startedAt = recording.startedAt;
        item.recording = recording;
        rows.push_back(std::move(item));
    }
    return rows;
}

std::optional<QImage> defaultPoster(const fs::path& screenVideo) {
    // One second in, where a take shows what it records rather than the moment the capture started; any
    // frame up to two seconds later will do.
    return Platform::uprightVideoFrame(screenVideo, Platform::FrameRequest{1.0, 0.0, 2.0});
}

std::optional<int64_t> fileSize(const fs::path& file) {
    std::error_code error;
    auto size = fs::file_size(file, error);
    if (error) return std::nullopt;
    return int64_t(size);
}

QCoro::Task<std::optional<RecoveryItem::PixelSize>> pixelSize(fs::path movie) {
    return Platform::runInPool([movie = std::move(movie)] { return pixelSizeBlocking(movie); });
}

std::optional<RecoveryItem::PixelSize> pixelSizeBlocking(const fs::path& movie) {
    auto info = Platform::probeMediaAsset(movie, Platform::MediaTiming::none);
    const Platform::MediaTrackInfo* video = info ? info->firstVideoTrack() : nullptr;
    if (!video || (video->storedWidth == 0 && video->storedHeight == 0)) return std::nullopt;
    return RecoveryItem::PixelSize{double(video->storedWidth), double(video->storedHeight)};
}

} // namespace RecoveryPromptBuilder

namespace RecoveryResolution {

void keepAll(const std::vector<RecoveryItem>& items, const RecoveryService& service) {
    for (const RecoveryItem& item : items) service.keep(item.recording);
}

void apply(const std::vector<RecoveryItem>& items, const std::vector<bool>& keep, bool confirmed,
           const RecoveryService& service) {
    for (size_t i = 0; i < items.size(); ++i) {
        if (i >= keep.size() || keep[i]) {
            service.keep(items[i].recording);
        } else if (confirmed) {
            service.discard(items[i].recording);
        }
    }
}

} // namespace RecoveryResolution

} // namespace CaptureEngine
