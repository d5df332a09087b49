#include "app/Library/LibraryProbeCache.h"

#include <chrono>
#include <system_error>

namespace App {

using Lock = std::lock_guard<std::mutex>;

std::optional<LibraryProbeCache::FileStamp> LibraryProbeCache::FileStamp::of(const std::filesystem::path& path) {
    std::error_code error;
    const auto bytes = std::filesystem::file_size(path, error);
    if (error) return std::nullopt;
    const auto changed = std::filesystem::last_write_time(path, error);
    if (error) return std::nullopt;
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(changed.time_since_epoch()).count();
    return FileStamp{int64_t(bytes), int64_t(ns)};
}

std::optional<LibraryMediaProbe::Stats> LibraryProbeCache::find(const std::string& path, const FileStamp& stamp) const {
    Lock lock(mutex_);
    auto known = found_.find(path);
    if (known == found_.end() || !(known->second.stamp == stamp)) return std::nullopt;
    return known->second.stats;
}

void LibraryProbeCache::keep(const std::string& path, const FileStamp& stamp, const LibraryMediaProbe::Stats& stats) {
    Lock lock(mutex_);
    found_.insert_or_assign(path, Found{stamp, stats});
}

void LibraryProbeCache::keepOnly(const std::unordered_set<std::string>& paths) {
    Lock lock(mutex_);
    std::erase_if(found_, [&paths](const auto& known) { return !paths.count(known.first); });
}

} // namespace App
