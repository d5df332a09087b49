#include "app/Library/LibraryMediaProbe.h"

#include "Platform/files/FileReading.h"
#include "Platform/foundation/WorkerPool.h"
#include "Platform/media/composition/Asset.h"

#include <QThread>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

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

// A library of thousands is read in the background at a low priority, so that its probes neither take the
// processor from the windows nor hold up the shared pool's short jobs (a keyring, a document).
Platform::WorkerPool& probePool() {
    static auto& pool = Platform::WorkerPool::forProcess(std::max(2, QThread::idealThreadCount() / 2),
                                                         Platform::WorkerPool::Priority::background);
    return pool;
}

Stats probed(const Probe& probe, const std::filesystem::path& movie) {
    try {
        return probe(movie);
    } catch (const std::exception&) {
        return {};
    }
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

QCoro::Task<std::vector<Stats>> statsOfAll(std::vector<std::filesystem::path> movies, Probe probe) {
    auto shared = std::make_shared<const std::vector<std::filesystem::path>>(std::move(movies));
    // Lane k probes the movies k, k + lanes, k + 2 lanes...
    const size_t lanes = std::min(shared->size(), size_t(probePool().maxThreads()));
    std::vector<QCoro::Task<std::vector<Stats>>> running;
    running.reserve(lanes);
    for (size_t lane = 0; lane < lanes; ++lane) {
        auto job = [shared, probe, lane, lanes] {
            std::vector<Stats> found;
            for (size_t i = lane; i < shared->size(); i += lanes) found.push_back(probed(probe, (*shared)[i]));
            return found;
        };
        running.push_back(probePool().run(std::move(job)));
    }
    std::vector<Stats> inOrder(shared->size());
    for (size_t lane = 0; lane < lanes; ++lane) {
        std::vector<Stats> found = co_await std::move(running[lane]);
        for (size_t k = 0; k < found.size(); ++k) inOrder[lane + k * lanes] = found[k];
    }
    co_return inOrder;
}

} // namespace App::LibraryMediaProbe
