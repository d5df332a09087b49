#include "PallimorCloud/Uploads/VideoMetadata.h"

#include "Platform/foundation/Async.h"
#include "Platform/foundation/TextFormat.h"
#include "Platform/media/decoding/MediaFrameGrabber.h"
#include "Platform/media/decoding/MediaProbe.h"

#include <QImageWriter>

#include <algorithm>
#include <cmath>
#include <system_error>

namespace PallimorCloud {

namespace {

// Rounded half away from zero and at least 1; a duration or size that is not a finite number gives 1.
int64_t atLeastOne(double value) {
    if (!std::isfinite(value) || value < 1) return 1;
    if (value > 9.0e18) return INT64_MAX;
    return std::max<int64_t>(1, std::llround(value));
}

} // namespace

VideoMetadata::MetadataError::MetadataError(Kind kind, std::string description)
    : ErrorOf(std::move(description)), kind_(kind) {}

VideoMetadata::MetadataError VideoMetadata::MetadataError::notReadable(const std::filesystem::path& path) {
    return MetadataError(Kind::notReadable, "cannot read video file: " + path.string());
}

VideoMetadata::MetadataError VideoMetadata::MetadataError::noVideoTrack(const std::filesystem::path& path) {
    return MetadataError(Kind::noVideoTrack, "no video track found in " + path.string());
}

VideoMetadata::MetadataError VideoMetadata::MetadataError::thumbnailFailed(const std::string& message) {
    return MetadataError(Kind::thumbnailFailed, "thumbnail generation failed: " + message);
}

double VideoMetadata::thumbnailTime(double durationSeconds) {
    if (durationSeconds > 1.0) return 1.0;
    double half = durationSeconds / 2;
    return (std::isnan(half) || half < 0) ? 0 : half;
}

VideoMetadata::Info VideoMetadata::probeNow(const std::filesystem::path& video) {
    std::error_code error;
    if (!std::filesystem::exists(video, error)) throw MetadataError::notReadable(video);
    auto size = std::filesystem::file_size(video, error);
    int64_t sizeBytes = error ? 0 : static_cast<int64_t>(size);
    auto asset = Platform::probeMediaAsset(video, Platform::MediaTiming::fromPackets);
    if (!asset) throw MetadataError::notReadable(video);
    const auto* track = asset->firstVideoTrack();
    if (track == nullptr) throw MetadataError::noVideoTrack(video);
    bool quarterTurn = track->rotationDegrees == 90 || track->rotationDegrees == 270;
    double width = quarterTurn ? track->storedHeight : track->storedWidth;
    double height = quarterTurn ? track->storedWidth : track->storedHeight;
    return {sizeBytes, atLeastOne(asset->duration.value_or(0) * 1000), atLeastOne(width), atLeastOne(height)};
}

void VideoMetadata::writeThumbnailNow(const std::filesystem::path& video, const std::filesystem::path& output) {
    auto duration = Platform::probeDurationSeconds(video);
    if (!duration) throw MetadataError::notReadable(video);
    double time = thumbnailTime(*duration);
    auto image = Platform::uprightVideoFrame(video, {time, 0.5, 0.5});
    if (!image) throw MetadataError::thumbnailFailed("no image at t=" + Platform::doubleDescription(time) + "s");
    QImageWriter writer(QString::fromStdString(output.string()), "jpeg");
    writer.setQuality(80);
    if (!writer.canWrite()) throw MetadataError::thumbnailFailed("could not create JPEG destination");
    if (!writer.write(*image)) throw MetadataError::thumbnailFailed("could not write JPEG");
}

QCoro::Task<VideoMetadata::Info> VideoMetadata::probe(std::filesystem::path video) {
    auto job = [video] { return probeNow(video); };
    auto info = co_await Platform::runInPool(std::move(job));
    co_return info;
}

QCoro::Task<void> VideoMetadata::generateThumbnail(std::filesystem::path video, std::filesystem::path output) {
    auto job = [video, output] { writeThumbnailNow(video, output); };
    co_await Platform::runInPool(std::move(job));
}

} // namespace PallimorCloud
