#include "app/Library/LibraryMediaProbe.h"

#include "Platform/files/FileReading.h"
#include "Platform/foundation/Async.h"
#include "Platform/media/composition/Asset.h"

#include <cmath>
#include <limits>

namespace App::LibraryMediaProbe {

namespace {

// A side that is not finite or does not fit an int has no size to show.
std::optional<int> pixels(double side) {
    double rounded = std::round(std::abs(side));
    if (!std::isfinite(rounded) || rounded > double(std::numeric_limits<int>::max())) return std::nullopt;
    return int(rounded);
}

std::optional<double> positiveSeconds(const Platform::MediaTime& time) {
    if (!time.isNumeric()) return std::nullopt;
    double seconds = time.seconds();
    if (!std::isfinite(seconds) || seconds <= 0) return std::nullopt;
    return seconds;
}

} // namespace

Stats statsBlocking(const std::filesystem::path& movie) {
    Stats stats;
    if (!Platform::isRegularFile(movie, Platform::LinkPolicy::follow)) return stats;
    std::shared_ptr<const Platform::Asset> asset;
    try {
        asset = Platform::Asset::open(movie);
    } catch (const std::exception&) {
        return stats;
    }
    stats.duration = positiveSeconds(asset->duration());
    const Platform::AssetTrack* video = asset->firstTrack(Platform::AssetTrack::Kind::video);
    if (!video) return stats;
    const auto& natural = video->naturalSize;
    const auto& t = video->preferredTransform;
    // The transform applied to the size as a vector: a quarter turn swaps the sides, a mirror only flips a sign.
    auto width = pixels(t.a * natural.width + t.c * natural.height);
    auto height = pixels(t.b * natural.width + t.d * natural.height);
    if (width && height) {
        stats.width = width;
        stats.height = height;
    }
    return stats;
}

QCoro::Task<Stats> stats(std::filesystem::path movie) {
    auto job = [movie] { return statsBlocking(movie); };
    auto probed = Platform::runInPool(std::move(job));
    co_return co_await std::move(probed);
}

} // namespace App::LibraryMediaProbe
