#include "Platform/files/UserCacheFolder.h"

#include <QDir>

#include <cstdlib>

namespace Platform {

std::filesystem::path userCacheFolder() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache != nullptr && std::filesystem::path(cache).is_absolute()) return cache;
    return std::filesystem::path(QDir::homePath().toStdString()) / ".cache";
}

} // namespace Platform
